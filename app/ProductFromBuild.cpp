#include "app/ProductFromBuild.h"

#include "app/BuildConfig.h"
#include "platform/Uri.h"

namespace app {
namespace {

web::SitePolicy sitePolicy() {
  web::SitePolicy policy;
  // The vendor's own site: the host of the start page.
  policy.ownHosts = {platform::uriHost(build::kStartUrl)};
  // Only web addresses leave for the desktop (its default browser).
  policy.desktopSchemes = {"http", "https"};
  return policy;
}

windows::Product make() {
  const std::string root = build::kResourceRoot;
  windows::Product p;
  p.title = build::kApplicationTitle;
  p.caption = build::kCaption;
  p.supportPhone = build::kSupportPhone;
  p.siteHost = build::kSiteHost;
  p.startUrl = build::kStartUrl;
  p.mainWindowModules = {build::kWebModule, build::kWebModuleFile};
  p.pictures = {root + "/icon.png", root + "/logo.jpg", root + "/background.jpg", root + "/glyphs.png"};
  p.web = {programName(), sitePolicy()};
  return p;
}

}  // namespace

const char* programName() {
  return build::kApplicationId;
}

const windows::Product& product() {
  static const windows::Product theProduct = make();
  return theProduct;
}

}  // namespace app
