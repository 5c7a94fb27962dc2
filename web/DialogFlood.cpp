#include "web/DialogFlood.h"

namespace web {

bool DialogFlood::opened(Clock::time_point now) {
  // The time the user reads a dialog does not break the run: it counts from the answer.
  const bool continues = lastAnswer_ && now - *lastAnswer_ <= kRunGap;
  run_ = continues ? run_ + 1 : 1;
  return run_ >= kOfferFrom;
}

}  // namespace web
