#include "platform/Uri.h"

#include <glib.h>

#include <memory>

namespace platform {
namespace {
using GString = std::unique_ptr<char, decltype(&g_free)>;

std::string lower(const char* text) {
  if (!text) return {};
  const GString folded(g_ascii_strdown(text, -1), g_free);
  return folded.get();
}
}  // namespace

std::string uriScheme(std::string_view address) {
  const GString scheme(g_uri_parse_scheme(std::string(address).c_str()), g_free);
  return lower(scheme.get());
}

std::string uriHost(std::string_view address) {
  GUri* uri = g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string host = lower(g_uri_get_host(uri));
  g_uri_unref(uri);
  return host;
}

bool isWebAddress(std::string_view address) {
  const std::string scheme = uriScheme(address);
  return scheme == "http" || scheme == "https";
}

}  // namespace platform
