/*
 * Decides what a page may do from its address and the site policy: which site name is shown for
 * it, whether a new window or a navigation stays inside, goes to the desktop or is stopped, and
 * which permissions it gets. The functions keep no state. The decisions rest on two lists of the
 * policy, the hosts that count as its own site and the schemes that may be handed to the desktop.
 */
#include "web/SitePolicy.h"

#include <glib.h>

#include <algorithm>

#include "platform/GLibPtr.h"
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

ShownSite unknownSite() {
  return {false, std::string(kUnknownHost)};
}

// A web address's site; anything GLib's parser refuses, or that names no host, is unknown.
ShownSite webSite(const SitePolicy& policy, std::string_view address) {
  if (!platform::isWebAddress(address)) return unknownSite();
  const platform::GUriPtr uri(g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* rawHost = uri ? g_uri_get_host(uri.get()) : nullptr;
  if (!rawHost || !*rawHost) return unknownSite();
  const platform::GCharPtr folded(g_ascii_strdown(rawHost, -1));
  // Host names ignore case, so the lower-case form is compared, and entries of ownHosts must be
  // lower case to match here.
  const std::string host = folded.get();
  std::string shown = host;
  // GLib returns the host without its brackets; they are put back so that the port stays
  // distinguishable, as in [::1]:8443.
  if (host.find(':') != std::string::npos) shown.insert(0, 1, '[').push_back(']');  // an IPv6 address
  if (const int port = g_uri_get_port(uri.get()); port > 0) shown.append(1, ':').append(std::to_string(port));
  return {contains(policy.ownHosts, host), shown};
}

}  // namespace

ShownSite shownSite(const SitePolicy& policy, std::string_view address, std::string_view madeBy) {
  const std::string scheme = platform::uriScheme(address);
  if (scheme == "http" || scheme == "https") return webSite(policy, address);
  // A blob: address carries the origin that made it ("blob:https://host/uuid"); an opaque one
  // ("blob:null/...") does not, and then only the maker tells.
  if (scheme == "blob") {
    const std::string_view inner = address.substr(std::string_view("blob:").size());
    if (platform::isWebAddress(inner)) return webSite(policy, inner);
  } else if (!address.empty() && scheme != "about" && scheme != "data") {
    return unknownSite();
  }
  return platform::isWebAddress(madeBy) ? webSite(policy, madeBy) : unknownSite();
}

bool SitePolicy::isOwnSite(std::string_view address) const {
  if (!platform::isWebAddress(address)) return false;
  const std::string host = platform::uriHost(address);
  return !host.empty() && contains(ownHosts, host);
}

NewWindowVerdict decideNewWindow(const SitePolicy& policy, std::string_view address, bool userGesture) {
  // Pop-ups nobody asked for stay blocked, whatever their address.
  if (!userGesture) return NewWindowVerdict::Refuse;
  // Own pages are tested before the schemes, so they open inside even when https is also listed
  // for the desktop.
  if (isBlankPage(address) || policy.isOwnSite(address)) return NewWindowVerdict::OpenInClient;
  return contains(policy.desktopSchemes, platform::uriScheme(address)) ? NewWindowVerdict::OpenOnDesktop
                                                                       : NewWindowVerdict::Refuse;
}

NavigationVerdict decideNavigation(const SitePolicy& policy, std::string_view address, bool userGesture,
                                   bool linkClicked, std::string_view shownPage) {
  const std::string scheme = platform::uriScheme(address);
  const bool web = scheme == "http" || scheme == "https";
  if (web && userGesture && linkClicked && policy.isOwnSite(shownPage) && !policy.isOwnSite(address))
    return contains(policy.desktopSchemes, scheme) ? NavigationVerdict::OpenOnDesktop : NavigationVerdict::Block;
  if (web || scheme == "about" || scheme == "blob") return NavigationVerdict::Load;
  if (scheme == "data" && userGesture && linkClicked) return NavigationVerdict::Load;
  // Without a user gesture a scheme such as mailto: is blocked even when it is listed, so a page
  // cannot start a desktop program by itself.
  return userGesture && contains(policy.desktopSchemes, scheme) ? NavigationVerdict::OpenOnDesktop
                                                                : NavigationVerdict::Block;
}

PermissionVerdict decidePermission(const SitePolicy& policy, std::string_view origin, PermissionKind kind) {
  // Both conditions must hold: other kinds of permission are denied to the own site too.
  return kind == PermissionKind::Notification && policy.isOwnSite(origin) ? PermissionVerdict::Grant
                                                                          : PermissionVerdict::Deny;
}

}  // namespace web
