#pragma once
// What to do when the page's web process dies: reload at once, unless it died again within a short
// window, in which case an error page with a retry button is shown instead of a reload loop. A
// process ended for using too much memory is reloaded once; a second time within a minute stops.
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <set>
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

// The engine's UI side ends a web process that reports a frame's redirect to a local file (an
// address it never granted that process), before any decision of ours is asked for, and says the
// process crashed. So frame navigations are followed from the policy's yes to their answer: a
// process that ends while one of them waits was ended for where it led, which is no crash. Its
// address is refused from then on, before the engine sees it, in every window of the same pages.
class NavigationRefusals {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a navigation may wait for its answer and still be taken for the one refused.
  static constexpr std::chrono::seconds kWait{5};

  // Shares the refused addresses of another window's pages (the opener of a window).
  void shareRefusedWith(const NavigationRefusals& related) { refused_ = related.refused_; }

  // Addresses count without their fragment, which never reaches a server.
  void decided(const std::string& address, Clock::time_point now);
  void answered(const std::string& address);
  // When the process ended: the latest navigation still waiting for its answer, refused from now
  // on; nullopt when none was (a crash).
  std::optional<std::string> takeRefused(Clock::time_point now);
  bool isRefused(const std::string& address) const;
  static std::string withoutFragment(const std::string& address);

 private:
  static constexpr std::size_t kMaxWaiting = 16;
  static constexpr std::size_t kMaxRefused = 256;
  std::deque<std::pair<std::string, Clock::time_point>> waiting_;
  std::shared_ptr<std::set<std::string>> refused_ = std::make_shared<std::set<std::string>>();
};

// The error page shown after repeated crashes; `address` (escaped here) is what "重试" opens.
std::string crashPageHtml(const std::string& address);

}  // namespace web
