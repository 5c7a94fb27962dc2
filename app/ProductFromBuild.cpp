#include "app/ProductFromBuild.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/BuildConfig.h"
#include "platform/LanguageTag.h"
#include "platform/MessageLanguage.h"
#include "platform/SharedModule.h"
#include "platform/Uri.h"
#include "skin/SkinStyle.h"

namespace app {
namespace {

web::SitePolicy sitePolicy() {
  web::SitePolicy policy;
  // The vendor's own site: the host of the start page and the hosts the build adds.
  policy.ownHosts = {platform::uriHost(build::kStartUrl)};
  const std::string more = build::kSiteHosts;
  for (std::size_t start = 0; start < more.size();) {
    const std::size_t end = std::min(more.find(',', start), more.size());
    if (end > start) policy.ownHosts.push_back(platform::uriHost("https://" + more.substr(start, end - start) + "/"));
    start = end + 1;
  }
  // Web addresses leave for the default browser; mail and telephone links for their handlers.
  policy.desktopSchemes = {"http", "https", "mailto", "tel"};
  return policy;
}

// A colour of the skin (0x00BBGGRR) as CSS "#rrggbb".
std::string css(ui::TColor colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xff),
                static_cast<unsigned>((colour >> 8) & 0xff), static_cast<unsigned>((colour >> 16) & 0xff));
  return text;
}

// The browser's error page in the windows' colours: the skin's grey, the header's teal.
web::PageColours pageColours() {
  return {css(skin::kSkinGrey), "#333333", css(ui::clTeal)};
}

// What pages are told the user reads. Chinese first, whatever the desktop's language, as the
// program's own texts and the libraries' (platform::useMessageLanguage) are: the vendor's site is a
// Chinese console, and one that picks its language or its formats from navigator.language or
// Accept-Language must not turn English beside a Chinese window because the desktop is (nor
// get "C", which is no language, from a desktop in the C locale). The desktop's own language comes
// second, for a site that has no Chinese.
std::vector<std::string> pageLanguages() {
  return platform::pageLanguages("zh-CN", platform::desktopLanguageTag());
}

windows::Product make() {
  const std::string root = build::kResourceRoot;
  windows::Product p;
  p.title = build::kApplicationTitle;
  p.version = build::kVersion;
  p.caption = build::kCaption;
  p.supportPhone = build::kSupportPhone;
  p.siteHost = build::kSiteHost;
  p.startUrl = build::kStartUrl;
  p.mainWindowModules = {build::kWebModule, build::kWebModuleFile};
  p.pictures = {root + "/icon.png", root + "/logo.jpg", root + "/background.jpg", root + "/glyphs.png"};
  const std::string here = platform::programDirectory() + "/";
  p.web = {programName(),
           build::kApplicationTitle,
           sitePolicy(),
           pageColours(),
           {here + build::kWebExtensions, here + build::kWebExtensionsBuilt},
           pageLanguages()};
  return p;
}

}  // namespace

const char* programName() {
  return build::kApplicationId;
}

const char* previousProgramName() {
  return build::kPreviousApplicationId;
}

const windows::Product& product() {
  static const windows::Product theProduct = make();
  return theProduct;
}

}  // namespace app
