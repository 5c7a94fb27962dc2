/*
 * Wraps a GTK button and its label as a control, styled through the "skin" class of the style
 * sheet.
 */
#include "skin/SkinButton.h"

namespace skin {

SkinButton::SkinButton(std::string name, const std::string& caption, const ui::FontSpec& font,
                       std::function<void()> onClick)
    : ui::Control(std::move(name)), caption_(caption), onClick_(std::move(onClick)) {
  // The parameter has been moved into the base, so the name is read back.
  button_.set_name(this->name());
  button_.get_style_context()->add_class("skin");
  ui::applyFont(caption_, font);
  caption_.show();
  button_.add(caption_);
  button_.set_can_focus(true);
  button_.signal_clicked().connect([this] {
    if (onClick_) onClick_();
  });
  button_.show();
}

}  // namespace skin
