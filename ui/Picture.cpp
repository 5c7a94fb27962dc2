/*
 * Paints a JPEG stretched over a drawing area and keeps the result between draws. Each visible
 * draw compares the stretched pixbuf with the widget's current size and goes back to the decoder
 * on a mismatch. A failed decode sets a flag that stops later attempts, so the log is not filled
 * on every repaint.
 */
#include "ui/Picture.h"

#include <gdkmm/general.h>

#include "platform/Log.h"

namespace ui {

Picture::Picture(std::string name, Source source) : Control(std::move(name)), source_(std::move(source)) {
  area_.set_name(this->name());
  area_.signal_draw().connect(sigc::mem_fun(*this, &Picture::draw), false);
  area_.show();
}

std::span<const std::byte> Picture::bytes() {
  if (const auto* data = std::get_if<std::vector<std::byte>>(&source_)) return *data;
  // The bundle entry is opened once and kept: a later size change decodes from the same bytes. The
  // returned span points into this object's members, so it must not outlive them.
  if (!loaded_) loaded_.emplace(std::get<std::string>(source_));
  return loaded_->span();
}

void Picture::decodeFor(int width, int height) {
  if (failed_) return;
  try {
    decoded_ = decodeJpeg(bytes(), {width, height});
    // The decoder may return a picture larger than asked, so it is scaled to the exact size here;
    // a picture that already fits is shared, not copied.
    stretched_ = decoded_->get_width() == width && decoded_->get_height() == height
                     ? decoded_
                     : decoded_->scale_simple(width, height, Gdk::INTERP_BILINEAR);
  } catch (const std::exception& e) {
    failed_ = true;
    decoded_.reset();
    stretched_.reset();
    platform::logWarning("picture \"%s\" not shown: %s", name().c_str(), e.what());
  } catch (const Glib::Error& e) {
    failed_ = true;
    platform::logWarning("picture \"%s\" not shown: %s", name().c_str(), e.what().c_str());
  }
}

bool Picture::draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = area_.get_allocated_width(), height = area_.get_allocated_height();
  if (width <= 0 || height <= 0) return true;
  // Covered entirely (the main window's watermark lies under the browser): nothing to decode.
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr->cobj(), &clip)) return true;
  if (!stretched_ || stretched_->get_width() != width || stretched_->get_height() != height) decodeFor(width, height);
  if (stretched_) {
    Gdk::Cairo::set_source_pixbuf(cr, stretched_, 0, 0);
    cr->paint();
  }
  return true;
}

}  // namespace ui
