/*
 * Decides what happens to new windows, navigations and permission requests, from the policy's
 * lists, the address and whether the user acted. The functions change nothing and only return a
 * verdict. Whatever no rule admits is refused, so a new kind of address has to be let in
 * explicitly.
 */
#include "web/SitePolicy.h"

#include <algorithm>

#include "platform/Uri.h"

namespace web {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// window.open() with no address, or with about:blank, is how a site builds a window's content itself.
bool isBlankPage(std::string_view address) {
  return address.empty() || address == "about:blank";
}

}  // namespace

bool SitePolicy::isOwnSite(std::string_view address) const {
  if (!platform::isWebAddress(address)) return false;
  const std::string host = platform::uriHost(address);
  return !host.empty() && contains(ownHosts, host);
}

NewWindowVerdict decideNewWindow(const SitePolicy& policy, std::string_view address, bool userGesture) {
  // Pop-ups nobody asked for stay blocked, whatever their address.
  if (!userGesture) return NewWindowVerdict::Refuse;
  if (isBlankPage(address) || policy.isOwnSite(address)) return NewWindowVerdict::OpenInClient;
  // A clicked "mailto:" address opens on the desktop only if "mailto" is among desktopSchemes.
  return contains(policy.desktopSchemes, platform::uriScheme(address)) ? NewWindowVerdict::OpenOnDesktop
                                                                       : NewWindowVerdict::Refuse;
}

NavigationVerdict decideNavigation(const SitePolicy& policy, std::string_view address, bool userGesture,
                                   bool linkClicked, std::string_view shownPage) {
  const std::string scheme = platform::uriScheme(address);
  const bool web = scheme == "http" || scheme == "https";
  // This must precede the general rule for web addresses, which would load the foreign page in
  // place. A link clicked on an own page to another host leaves for the desktop, while a redirect
  // to that host without a click loads here.
  if (web && userGesture && linkClicked && policy.isOwnSite(shownPage) && !policy.isOwnSite(address))
    return contains(policy.desktopSchemes, scheme) ? NavigationVerdict::OpenOnDesktop : NavigationVerdict::Block;
  if (web || scheme == "about" || scheme == "blob") return NavigationVerdict::Load;
  // A data address loads only from a clicked link, so a script can't navigate to one by itself.
  if (scheme == "data" && userGesture && linkClicked) return NavigationVerdict::Load;
  return userGesture && contains(policy.desktopSchemes, scheme) ? NavigationVerdict::OpenOnDesktop
                                                                : NavigationVerdict::Block;
}

PermissionVerdict decidePermission(const SitePolicy& policy, std::string_view origin, PermissionKind kind) {
  return kind == PermissionKind::Notification && policy.isOwnSite(origin) ? PermissionVerdict::Grant
                                                                          : PermissionVerdict::Deny;
}

}  // namespace web
