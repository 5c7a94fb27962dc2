/*
 * Picks the scheme and host out of an address with GLib's URI parser and folds them to lower case,
 * so callers can compare with ==; text that does not parse gives an empty string.
 */
#include "platform/Uri.h"

#include <glib.h>

#include "platform/GLibPtr.h"

namespace platform {
namespace {

std::string lower(const char* text) {
  if (!text) return {};
  const GCharPtr folded(g_ascii_strdown(text, -1));
  return folded.get();
}
}  // namespace

std::string uriScheme(std::string_view address) {
  // The copy adds the terminating zero a string_view may lack.
  const GCharPtr scheme(g_uri_parse_scheme(std::string(address).c_str()));
  return lower(scheme.get());
}

std::string uriHost(std::string_view address) {
  const GUriPtr uri(g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return {};
  return lower(g_uri_get_host(uri.get()));
}

bool isWebAddress(std::string_view address) {
  const std::string scheme = uriScheme(address);
  return scheme == "http" || scheme == "https";
}

}  // namespace platform
