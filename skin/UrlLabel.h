#pragma once
// The web-address caption: underlined text with a hand cursor that changes colour under the
// pointer and, when clicked, opens its target in the user's default browser.
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Desktop.h"
#include "ui/Colors.h"
#include "ui/Control.h"
#include "ui/Fonts.h"

namespace skin {

// The address a target text opens: trimmed of spaces; a bare host name becomes an http address.
// Blank text opens nothing.
std::optional<std::string> siteAddress(std::string_view target);

class UrlLabel : public ui::Control {
 public:
  using Opener = std::function<bool(const std::string&)>;
  UrlLabel(std::string name, const std::string& caption, const std::string& target, const ui::FontSpec& font,
           ui::TColor hoverColor, Opener opener = platform::openInDefaultBrowser);
  Gtk::Widget& widget() override { return box_; }
  std::string caption() const { return label_.get_text(); }
  const std::string& target() const { return target_; }
  bool hovered() const { return hovered_; }
  // What a click does: open the target, then run onClick.
  void click();
  std::function<void()> onClick;

 private:
  void setHovered(bool hovered);

  std::string target_;
  ui::FontSpec font_;
  ui::TColor hoverColor_;
  Opener opener_;
  bool hovered_ = false;
  bool pressed_ = false;
  Gtk::EventBox box_;
  Gtk::Label label_;
};

}  // namespace skin
