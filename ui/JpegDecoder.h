#pragma once
// JPEG pictures decoded with libjpeg(-turbo) straight from memory (the resource bytes), at a
// reduced scale when the picture will be drawn smaller than it is stored.
#include <gdkmm/pixbuf.h>

#include <cstddef>
#include <span>
#include <stdexcept>

namespace ui {

class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JpegSize {
  int width = 0, height = 0;
};

// Reads only the header. Throws JpegError for data that is not a readable JPEG.
JpegSize jpegSize(std::span<const std::byte> data);

// The smallest libjpeg scale n/8 (n in 1..8) whose output still covers wanted × wanted; 8 when
// nothing smaller is wanted (wanted sizes of 0 or less mean "full size").
int jpegScaleEighths(JpegSize stored, JpegSize wanted);

// Decodes to RGB at the smallest scale that still covers `wanted` (full size by default).
// Throws JpegError with libjpeg's own message for corrupt or truncated data.
Glib::RefPtr<Gdk::Pixbuf> decodeJpeg(std::span<const std::byte> data, JpegSize wanted = {});

}  // namespace ui
