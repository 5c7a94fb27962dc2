#pragma once
// How many notifications a page may send the desktop: at most kPerSecond in any second, as a person
// can read them; the rest are dropped. A burst (notifications without a quiet second between them)
// is told in the log once, at its first drop.
#include <chrono>
#include <deque>

namespace web {

class NotificationQuota {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPerSecond = 5;
  static constexpr std::chrono::seconds kWindow{1};

  enum class Verdict { Show, Drop, DropAndLog };
  // A notification of the page, now.
  Verdict take(Clock::time_point now);

 private:
  std::deque<Clock::time_point> shown_;  // those of the last second that were shown
  Clock::time_point last_{};             // the page's last notification, shown or not
  bool burstTold_ = false;
};

}  // namespace web
