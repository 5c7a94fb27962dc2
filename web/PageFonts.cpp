/*
 * Asks fontconfig which scalable font it picks for each generic family and hands the names to
 * WebKit's settings. The lookup and the applying are separate steps, and an empty name carries a
 * failed lookup from one to the other.
 */
#include "web/PageFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace web {
namespace {

struct PatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;

std::string familyFor(const char* generic) {
  const PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Matching expects both substitutions first: this one applies the configuration's rules, such as
  // aliases of generic names, and the next fills in what is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) return {};
  // The string belongs to `match`; the return value copies it before the pattern is destroyed.
  return reinterpret_cast<const char*>(family);
}

}  // namespace

PageFonts PageFonts::ofDesktop() {
  return {familyFor("serif"), familyFor("sans-serif"), familyFor("monospace")};
}

void PageFonts::applyTo(WebKitSettings* settings) const {
  if (!serif.empty()) webkit_settings_set_serif_font_family(settings, serif.c_str());
  if (!sansSerif.empty()) {
    webkit_settings_set_sans_serif_font_family(settings, sansSerif.c_str());
    webkit_settings_set_default_font_family(settings, sansSerif.c_str());
  }
  if (!monospace.empty()) webkit_settings_set_monospace_font_family(settings, monospace.c_str());
}

}  // namespace web
