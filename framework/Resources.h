#pragma once
// The program's pictures, compiled into the executable as a GResource bundle.
#include <gdkmm/pixbuf.h>
#include <glibmm/bytes.h>

#include <cstddef>
#include <span>
#include <string>

namespace ui::resources {

inline constexpr const char* kIcon = "/example/shuolan/icon.png";
inline constexpr const char* kLogo = "/example/shuolan/logo.jpg";
inline constexpr const char* kBackground = "/example/shuolan/background.jpg";
inline constexpr const char* kGlyphs = "/example/shuolan/glyphs.png";
// Title-bar button pictures: <button>-<state>.png, e.g. close-hover.png.
inline constexpr const char* kTitleBarDir = "/example/shuolan/titlebar/";

// The bytes of a bundled resource; throws Glib::Error when it is missing.
class Bytes {
 public:
  explicit Bytes(const std::string& path);
  std::span<const std::byte> span() const;

 private:
  Glib::RefPtr<const Glib::Bytes> bytes_;
};

// A bundled PNG picture; throws Glib::Error when it is missing or unreadable.
Glib::RefPtr<Gdk::Pixbuf> png(const std::string& path);

}  // namespace ui::resources
