#pragma once
// Tells a page that opens dialogs in a loop from one that asks now and then. Dialogs that each open
// soon after the previous one was answered form a run; from the third of a run on, the dialog
// offers to stop the page's dialogs. Once the user has stopped them, the dialogs are answered
// without showing for as long as the pages are of that site: a page that reloads itself, or goes
// to another of its pages or to a page of no site (about:blank, data:), stays stopped; a page of
// another site lifts the stop, and so does a restart.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// The site of an address as the stop counts it: the scheme and the registrable domain
// ("https://vendor.com" for https://pay.vendor.com:8443/x), the host itself for an IP address, a
// single name or a name under no known public suffix; empty for an address without a host.
std::string siteOf(std::string_view address);

class DialogFlood {
 public:
  using Clock = std::chrono::steady_clock;
  // A dialog that opens within this time of the previous one's answer continues its run.
  static constexpr std::chrono::seconds kRunGap{3};
  // The first dialog of a run that offers to stop the page's dialogs.
  static constexpr int kOfferFrom = 3;

  // A dialog is shown: whether it offers to stop the page's dialogs.
  bool opened(Clock::time_point now);
  void answered(Clock::time_point now) { lastAnswer_ = now; }
  // The user stopped the dialogs of the page, of this site.
  void stop(std::string site) { stoppedSite_ = std::move(site); }
  bool stopped() const { return stoppedSite_.has_value(); }
  // A page of this site (empty: of none) has replaced the page.
  void pageChanged(const std::string& site) {
    if (stoppedSite_ && !site.empty() && site != *stoppedSite_) stoppedSite_.reset();
  }

 private:
  int run_ = 0;
  std::optional<Clock::time_point> lastAnswer_;
  std::optional<std::string> stoppedSite_;
};

}  // namespace web
