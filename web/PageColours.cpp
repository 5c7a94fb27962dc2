/*
 * Lets a colour into a style sheet only as # and six hex digits: "#12ab9F" passes, "red" gives the
 * fallback.
 */
#include "web/PageColours.h"

#include <glib.h>

namespace web {

std::string cssColour(const std::string& colour, const char* fallback) {
  if (colour.size() != 7 || colour[0] != '#') return fallback;
  for (size_t i = 1; i < colour.size(); ++i)
    if (!g_ascii_isxdigit(colour[i])) return fallback;
  return colour;
}

}  // namespace web
