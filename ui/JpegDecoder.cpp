#include "ui/JpegDecoder.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <string>

namespace ui {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decoder with the formatted message, and the decoder turns it into an exception.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void onFatalError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

extern "C" void onWarning(j_common_ptr info, int level) {
  // Corrupt-data warnings (level -1) would leave a half-grey picture; treat them as errors.
  if (level < 0) onFatalError(info);
}

// Owns the decompressor. Everything the decoder touches between setjmp and longjmp lives here,
// constructed before setjmp, so that the jump skips no destructor.
struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
  Decompressor() {
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onFatalError;
    err.pub.emit_message = onWarning;
    jpeg_create_decompress(&info);
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

void readHeader(Decompressor& d, std::span<const std::byte> data) {
  if (data.empty()) throw JpegError("empty JPEG data");
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.info, TRUE);
}

// Runs only trivially destructible code: libjpeg may jump out of it at any call.
void decodeInto(Decompressor& d, int eighths) {
  d.info.scale_num = static_cast<unsigned>(eighths);
  d.info.scale_denom = 8;
  d.info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d.info);
  d.pixbuf = Gdk::Pixbuf::create(Gdk::COLORSPACE_RGB, false, 8, static_cast<int>(d.info.output_width),
                                 static_cast<int>(d.info.output_height));
  guint8* pixels = d.pixbuf->get_pixels();
  const int stride = d.pixbuf->get_rowstride();
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = pixels + static_cast<std::ptrdiff_t>(d.info.output_scanline) * stride;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
}

std::string failure(const Decompressor& d) {
  return std::string("cannot decode JPEG picture: ") + d.err.message;
}

}  // namespace

JpegSize jpegSize(std::span<const std::byte> data) {
  Decompressor d;
  if (setjmp(d.err.jump)) throw JpegError(failure(d));
  readHeader(d, data);
  return {static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
}

int jpegScaleEighths(JpegSize stored, JpegSize wanted) {
  if (wanted.width <= 0 || wanted.height <= 0) return 8;
  for (int n = 1; n < 8; ++n) {
    // libjpeg rounds scaled sizes up.
    const int w = (stored.width * n + 7) / 8, h = (stored.height * n + 7) / 8;
    if (w >= wanted.width && h >= wanted.height) return n;
  }
  return 8;
}

Glib::RefPtr<Gdk::Pixbuf> decodeJpeg(std::span<const std::byte> data, JpegSize wanted) {
  Decompressor d;
  if (setjmp(d.err.jump)) throw JpegError(failure(d));
  readHeader(d, data);
  const JpegSize stored{static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height)};
  decodeInto(d, jpegScaleEighths(stored, wanted));
  return d.pixbuf;
}

}  // namespace ui
