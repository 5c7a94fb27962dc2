/*
 * Judges an address by its scheme alone: four schemes pass, and a scheme outside that list is
 * blocked.
 */
#include "web/NavigationGuard.h"

#include <string>

#include "platform/Uri.h"

namespace web {

NavigationVerdict decideNavigation(std::string_view address) {
  const std::string scheme = platform::uriScheme(address);
  const bool allowed = scheme == "http" || scheme == "https" || scheme == "about" || scheme == "blob";
  return allowed ? NavigationVerdict::Allow : NavigationVerdict::Block;
}

}  // namespace web
