#pragma once
// The faces pages get for the generic families (serif, sans-serif, monospace): the desktop's own,
// as fontconfig chooses them in the program's process, which keeps the desktop's language. The
// engine's processes take Chinese for fontconfig's default language (platform::useFontLanguage),
// which would turn `sans-serif` itself into a CJK face there, Latin letters and digits included
// (and those print as Type 3 fonts without their digits' text in PDFs); named here, Latin text
// keeps the desktop's face and only the Chinese falls back to the Simplified Chinese faces.
#include <webkit2/webkit2.h>

#include <string>

namespace web {

struct PageFonts {
  std::string serif;
  std::string sansSerif;
  std::string monospace;

  // The desktop's faces; a family fontconfig cannot resolve stays empty, and the engine keeps its
  // own for it.
  static PageFonts ofDesktop();
  // Gives them to a view's settings (the standard font is the sans-serif one, as WebKit's default).
  void applyTo(WebKitSettings* settings) const;
};

}  // namespace web
