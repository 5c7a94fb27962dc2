#pragma once
// Tells a page that opens dialogs in a loop from one that asks now and then. Dialogs that each open
// soon after the previous one was answered form a run; from the third of a run on, the dialog
// offers to stop the page's dialogs. Once the user has stopped them, the page's dialogs are answered
// without showing until another page is loaded (a reload too).
#include <chrono>
#include <optional>

namespace web {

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
  // The user stopped the page's dialogs.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  // Another page (or the same one again) has replaced the page.
  void pageChanged() { stopped_ = false; }

 private:
  int run_ = 0;
  std::optional<Clock::time_point> lastAnswer_;
  bool stopped_ = false;
};

}  // namespace web
