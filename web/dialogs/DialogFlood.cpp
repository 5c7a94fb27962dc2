#include "web/dialogs/DialogFlood.h"

#include <libsoup/soup.h>

#include "platform/Uri.h"

namespace web {

std::string siteOf(std::string_view address) {
  const std::string host = platform::uriHost(address);
  if (host.empty()) return {};
  // The public suffix list knows no IP address and no single name: those are their own site.
  const char* domain = soup_tld_get_base_domain(host.c_str(), nullptr);
  return platform::uriScheme(address) + "://" + (domain ? domain : host.c_str());
}

bool DialogFlood::opened(Clock::time_point now) {
  // The time the user reads a dialog does not break the run: it counts from the answer.
  const bool continues = lastAnswer_ && now - *lastAnswer_ <= kRunGap;
  run_ = continues ? run_ + 1 : 1;
  return run_ >= kOfferFrom;
}

}  // namespace web
