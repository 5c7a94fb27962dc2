/*
 * Keeps a 1-based place among the find matches and words it for the bar; a stored count of
 * kMaxCount + 1 means "more than that".
 */
#include "web/find/FindPosition.h"

namespace web {

void FindPosition::found(unsigned count) {
  searched_ = true;
  // 5000 matches are stored as 1001, which text() reports as over 1000.
  count_ = count > kMaxCount ? kMaxCount + 1 : count;
  current_ = count_ ? 1 : 0;
}

void FindPosition::movedNext() {
  if (count_ == 0) return;
  // Past more than the engine counts there is no telling where the last match is.
  current_ = (current_ >= count_ && count_ <= kMaxCount) ? 1 : current_ + 1;
}

void FindPosition::movedPrevious() {
  if (count_ == 0) return;
  // With 3 matches, going back from 1 gives 3.
  current_ = current_ <= 1 ? count_ : current_ - 1;
}

void FindPosition::notFound() {
  searched_ = true;
  current_ = count_ = 0;
}

void FindPosition::clear() {
  searched_ = false;
  current_ = count_ = 0;
}

std::string FindPosition::text() const {
  if (!searched_) return "";
  if (count_ == 0) return "找不到";
  if (count_ > kMaxCount) return "超过 " + std::to_string(kMaxCount) + " 项";
  return "第 " + std::to_string(current_) + " 项，共 " + std::to_string(count_) + " 项";
}

}  // namespace web
