/*
 * Keeps the times of the notifications shown in the last second and judges each new one against
 * them.
 */
#include "web/notifications/NotificationQuota.h"

namespace web {

NotificationQuota::Verdict NotificationQuota::take(Clock::time_point now) {
  // A quiet second ends a burst.
  if (now - last_ >= kWindow) burstTold_ = false;
  // Dropped ones count too: nonstop sending stays one burst.
  last_ = now;
  while (!shown_.empty() && now - shown_.front() >= kWindow) shown_.pop_front();
  if (shown_.size() < static_cast<std::size_t>(kPerSecond)) {
    shown_.push_back(now);
    return Verdict::Show;
  }
  if (burstTold_) return Verdict::Drop;
  burstTold_ = true;
  return Verdict::DropAndLog;
}

}  // namespace web
