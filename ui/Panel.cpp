/*
 * Wraps an aligning layout of the design size as a control, applying colour, bevel and name before
 * showing it.
 */
#include "ui/Panel.h"

namespace ui {

Panel::Panel(std::string name, Rect design, TColor color, int bevel)
    : Control(std::move(name)), layout_(design.width, design.height) {
  layout_.setBackground(color);
  layout_.setBevel(bevel);
  layout_.set_name(this->name());
  layout_.show();
}

}  // namespace ui
