#pragma once
// The skin's push button: a real GTK button (focus, Enter and Space, screen readers) drawn in the
// skin's style, with its caption in the given font.
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>

#include "ui/Control.h"
#include "ui/Fonts.h"

namespace skin {

class SkinButton : public ui::Control {
 public:
  SkinButton(std::string name, const std::string& caption, const ui::FontSpec& font, std::function<void()> onClick);
  Gtk::Widget& widget() override { return button_; }
  std::string caption() const { return caption_.get_text(); }
  // Performs a click, as a user's press would: runs the button's click handler.
  void click() { button_.clicked(); }

 private:
  Gtk::Button button_;
  Gtk::Label caption_;
  std::function<void()> onClick_;
};

}  // namespace skin
