/*
 * Looks up actions by index and cuts single glyphs out of a picture strip.
 */
#include "ui/Actions.h"

#include <stdexcept>

namespace ui {

Action& ActionList::action(std::size_t index) const {
  // A component that is not an Action makes this throw std::bad_cast.
  return dynamic_cast<Action&>(componentAt(index));
}

// A strip 50 wide with glyphs 16 wide counts 3; the remainder is ignored.
ImageList::ImageList(std::string name, Glib::RefPtr<Gdk::Pixbuf> strip, int width, int height)
    : Component(std::move(name)),
      strip_(std::move(strip)),
      width_(width),
      height_(height),
      count_(strip_ && width > 0 ? strip_->get_width() / width : 0) {
  if (strip_ && strip_->get_height() != height)
    throw std::invalid_argument("glyph strip height differs from the glyph height");
}

Glib::RefPtr<Gdk::Pixbuf> ImageList::glyph(int index) const {
  if (index < 0 || index >= count_) throw std::out_of_range("no glyph " + std::to_string(index));
  // Shares the strip's pixels instead of copying them.
  return Gdk::Pixbuf::create_subpixbuf(strip_, index * width_, 0, width_, height_);
}

}  // namespace ui
