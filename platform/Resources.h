#pragma once
// Files compiled into the executable as a GResource bundle, by their resource paths.
#include <gdkmm/pixbuf.h>
#include <glibmm/bytes.h>

#include <cstddef>
#include <span>
#include <string>

namespace platform::resources {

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

}  // namespace platform::resources
