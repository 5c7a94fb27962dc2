#include "web/SitePolicy.h"

#include <algorithm>

#include "platform/Uri.h"

namespace web {

bool SitePolicy::isOwnSite(std::string_view address) const {
  if (!platform::isWebAddress(address)) return false;
  const std::string host = platform::uriHost(address);
  return !host.empty() && std::find(ownHosts.begin(), ownHosts.end(), host) != ownHosts.end();
}

NewWindowVerdict decideNewWindow(const SitePolicy& policy, std::string_view address, bool userGesture) {
  // Pop-ups nobody asked for stay blocked, whatever their address.
  if (!userGesture) return NewWindowVerdict::Refuse;
  const std::string scheme = platform::uriScheme(address);
  const auto& allowed = policy.desktopSchemes;
  return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end() ? NewWindowVerdict::OpenOnDesktop
                                                                            : NewWindowVerdict::Refuse;
}

PermissionVerdict decidePermission(const SitePolicy&, std::string_view) {
  return PermissionVerdict::Deny;
}

}  // namespace web
