#pragma once
// What to do when the page's web process dies: reload at once, unless it died again within a short
// window, in which case an error page with a retry button is shown instead of a reload loop. A
// process ended for using too much memory is reloaded once; a second time within a minute stops.
#include <chrono>
#include <optional>
#include <string>

namespace web {

class CrashRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Action { Reload, ShowErrorPage };
  static constexpr std::chrono::seconds kWindow{10};
  static constexpr std::chrono::seconds kMemoryWindow{60};

  Action onCrash(Clock::time_point now);
  Action onMemoryLimit(Clock::time_point now);
  // The process was ended for a navigation the engine refused (see NavigationRefusals): the page
  // comes back once; a second time within the window shows the error page instead.
  Action onRefusedNavigation(Clock::time_point now);

 private:
  std::optional<Clock::time_point> lastCrash_;
  std::optional<Clock::time_point> lastMemoryLimit_;
  std::optional<Clock::time_point> lastRefusal_;
};

// The error page shown after repeated crashes; `address` (escaped here) is what "重试" opens.
std::string crashPageHtml(const std::string& address);

}  // namespace web
