/*
 * Looks up bundled resources by path, as raw bytes or as a decoded picture.
 */
#include "platform/Resources.h"

#include <giomm/resource.h>

namespace platform::resources {

Bytes::Bytes(const std::string& path) : bytes_(Gio::Resource::lookup_data_global(path)) {}

// The span points into memory that bytes_ keeps alive, so it must not outlive this object.
std::span<const std::byte> Bytes::span() const {
  gsize size = 0;
  const void* data = bytes_->get_data(size);
  return {static_cast<const std::byte*>(data), size};
}

Glib::RefPtr<Gdk::Pixbuf> png(const std::string& path) {
  return Gdk::Pixbuf::create_from_resource(path);
}

}  // namespace platform::resources
