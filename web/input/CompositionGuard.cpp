#include "web/input/CompositionGuard.h"

namespace web {

void CompositionGuard::preeditChanged(bool hasText) {
  composing_ = hasText;
  if (!discarding_) return;
  if (!hasText)
    preeditGone_ = true;
  else if (preeditGone_)
    discarding_ = false;  // a composition begun after the old one ended: the user's
}

void CompositionGuard::discard() {
  discarding_ = true;
  preeditGone_ = !composing_;
}

void CompositionGuard::keyToInputMethod() {
  discarding_ = false;
}

void CompositionGuard::pageLoaded() {
  discarding_ = false;
}

}  // namespace web
