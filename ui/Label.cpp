/*
 * Wraps a GTK label whose font and justification are fixed at construction.
 */
#include "ui/Label.h"

namespace ui {

Label::Label(std::string name, const std::string& text, const FontSpec& font, Justify justify)
    : Control(std::move(name)), font_(font), label_(text) {
  label_.set_name(this->name());
  applyFont(label_, font_);
  // xalign places the whole text block within the widget; set_justify only aligns the lines of a
  // multi-line text with each other.
  label_.set_xalign(justify == Justify::Left ? 0.0f : justify == Justify::Right ? 1.0f : 0.5f);
  label_.set_yalign(0.0f);
  label_.set_justify(justify == Justify::Left    ? Gtk::JUSTIFY_LEFT
                     : justify == Justify::Right ? Gtk::JUSTIFY_RIGHT
                                                 : Gtk::JUSTIFY_CENTER);
  label_.show();
}

}  // namespace ui
