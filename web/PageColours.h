#pragma once
// The colours of what the browser itself puts over or in place of a page (the error page, the find
// bar, the off-site band, the hang notice, the downloads strip), from the skin.
#include <string>

namespace web {

// As CSS colours ("#rrggbb").
struct PageColours {
  std::string background = "#e7e7e7";
  std::string text = "#333333";
  std::string accent = "#2f6fb3";
};

// A colour for a style sheet: only "#rrggbb" passes, anything else gives the fallback.
std::string cssColour(const std::string& colour, const char* fallback);

}  // namespace web
