#pragma once
// Which navigations a web process was ended for, so that its end is no crash (see CrashRecovery).
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace web {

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

}  // namespace web
