/*
 * Drives a GTK bar from a clamped range: a change goes to the range first, then sync() copies the
 * resulting fraction to the widget.
 */
#include "ui/ProgressBar.h"

namespace ui {

ProgressBar::ProgressBar(std::string name, int min, int max, int step)
    : Control(std::move(name)), range_(min, max, step) {
  bar_.set_name(this->name());
  bar_.get_style_context()->add_class("skin");
  bar_.show();
  sync();
}

void ProgressBar::setPosition(int position) {
  range_.setPosition(position);
  sync();
}

void ProgressBar::stepIt() {
  range_.stepIt();
  sync();
}

void ProgressBar::sync() {
  bar_.set_fraction(range_.fraction());
}

}  // namespace ui
