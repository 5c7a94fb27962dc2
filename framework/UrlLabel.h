#pragma once
// The web-address caption: underlined text with a hand cursor that changes colour under the
// pointer and, when clicked, opens its target in the user's default browser.
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Colors.h"
#include "Control.h"
#include "Fonts.h"

namespace ui {

// The address a target text opens: trimmed of spaces; a bare host name becomes an http address.
// Blank text opens nothing.
std::optional<std::string> siteAddress(std::string_view target);

// Hands an address to the desktop's default handler. Only http and https are handed over.
// Returns false (and says why on stderr) when nothing could be opened.
bool openInDefaultBrowser(const std::string& address);

class UrlLabel : public Control {
 public:
  using Opener = std::function<bool(const std::string&)>;
  UrlLabel(std::string name, const std::string& caption, const std::string& target, const FontSpec& font,
           TColor hoverColor, Opener opener = openInDefaultBrowser);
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
  FontSpec font_;
  TColor hoverColor_;
  Opener opener_;
  bool hovered_ = false;
  bool pressed_ = false;
  Gtk::EventBox box_;
  Gtk::Label label_;
};

}  // namespace ui
