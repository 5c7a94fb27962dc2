#pragma once
// Coalesces updates that can come in a flood (the unread count of a page whose title changes a
// thousand times a second) into at most one an interval: an update after a quiet interval goes at
// once; one that comes sooner waits for the interval to end, and then the latest state goes.
#include <chrono>

namespace ui {

class UpdateThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  explicit UpdateThrottle(Clock::duration interval) : interval_(interval) {}

  // How long an update wanted now must wait before it may go (zero: now).
  Clock::duration wait(Clock::time_point now) const {
    if (!sentOnce_ || now - lastSent_ >= interval_) return Clock::duration::zero();
    return lastSent_ + interval_ - now;
  }
  void sent(Clock::time_point now) {
    lastSent_ = now;
    sentOnce_ = true;
  }

 private:
  Clock::duration interval_;
  Clock::time_point lastSent_{};
  bool sentOnce_ = false;
};

}  // namespace ui
