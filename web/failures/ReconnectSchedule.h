#pragma once
// When the error page tries the address again by itself: soon after the first failure, then less
// and less often, and from then on once a minute, until a page is shown again.
#include <array>
#include <chrono>
#include <cstddef>

namespace web {

class ReconnectSchedule {
 public:
  using Delay = std::chrono::seconds;
  static constexpr std::array<Delay, 4> kFirstDelays{Delay{2}, Delay{5}, Delay{10}, Delay{30}};
  static constexpr Delay kSteadyDelay{60};

  // The wait before the next attempt; each call counts one failed attempt.
  Delay next();
  // A page was shown: the next failure starts the schedule afresh.
  void reset() { attempts_ = 0; }

 private:
  std::size_t attempts_ = 0;
};

}  // namespace web
