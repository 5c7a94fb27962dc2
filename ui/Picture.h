#pragma once
// A JPEG picture stretched over its rectangle. It is decoded on first draw, at the smallest scale
// that still covers the size it is drawn at, and again only when that size changes. A picture that
// cannot be decoded is reported once in the log and leaves its rectangle empty: the window opens.
#include <gtkmm/drawingarea.h>

#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/Resources.h"
#include "ui/Control.h"
#include "ui/JpegDecoder.h"

namespace ui {

class Picture : public Control {
 public:
  // A JPEG of the resource bundle (its path), read when first drawn, or given as bytes.
  using Source = std::variant<std::string, std::vector<std::byte>>;
  Picture(std::string name, Source source);
  Gtk::Widget& widget() override { return area_; }
  bool failed() const { return failed_; }
  // The decoded picture at its current size (empty before the first draw or after a failure).
  Glib::RefPtr<Gdk::Pixbuf> decoded() const { return decoded_; }

 private:
  bool draw(const Cairo::RefPtr<Cairo::Context>& cr);
  void decodeFor(int width, int height);
  std::span<const std::byte> bytes();

  Gtk::DrawingArea area_;
  Source source_;
  std::optional<platform::resources::Bytes> loaded_;
  Glib::RefPtr<Gdk::Pixbuf> decoded_;    // as decoded, possibly reduced by libjpeg
  Glib::RefPtr<Gdk::Pixbuf> stretched_;  // at exactly the drawn size
  bool failed_ = false;
};

}  // namespace ui
