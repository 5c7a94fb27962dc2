#pragma once
// A transparent text label in a given font, justified within its rectangle.
#include <gtkmm/label.h>

#include "ui/Control.h"
#include "ui/Fonts.h"

namespace ui {

enum class Justify { Left, Right, Center };

class Label : public Control {
 public:
  Label(std::string name, const std::string& text, const FontSpec& font, Justify justify = Justify::Left);
  Gtk::Widget& widget() override { return label_; }
  std::string text() const { return label_.get_text(); }
  const FontSpec& font() const { return font_; }

 private:
  FontSpec font_;
  Gtk::Label label_;
};

}  // namespace ui
