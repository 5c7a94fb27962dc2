#include "web/failures/ReconnectSchedule.h"

namespace web {

ReconnectSchedule::Delay ReconnectSchedule::next() {
  const Delay delay = attempts_ < kFirstDelays.size() ? kFirstDelays[attempts_] : kSteadyDelay;
  if (attempts_ <= kFirstDelays.size()) ++attempts_;  // stays put once steady
  return delay;
}

}  // namespace web
