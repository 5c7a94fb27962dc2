#include "windows/Main/UnreadCount.h"

#include <initializer_list>

namespace windows {
namespace {

// Consumes one of `marks` at the start of `text`.
bool consume(std::string_view& text, std::initializer_list<std::string_view> marks) {
  for (std::string_view mark : marks)
    if (text.starts_with(mark)) {
      text.remove_prefix(mark.size());
      return true;
    }
  return false;
}

}  // namespace

std::optional<int> unreadCountInTitle(std::string_view title) {
  while (!title.empty() && (title.front() == ' ' || title.front() == '\t')) title.remove_prefix(1);
  if (!consume(title, {"(", "（"})) return std::nullopt;
  // Up to six digits: a count beyond that is no count a person reads.
  int count = 0, digits = 0;
  while (!title.empty() && title.front() >= '0' && title.front() <= '9' && digits < 7) {
    count = count * 10 + (title.front() - '0');
    ++digits;
    title.remove_prefix(1);
  }
  if (digits == 0 || digits > 6) return std::nullopt;
  consume(title, {"+"});  // "99+": at least 99
  if (!consume(title, {")", "）"})) return std::nullopt;
  return count;
}

void UnreadCount::titleChanged(std::string_view title) {
  const int before = count();
  titleCount_ = unreadCountInTitle(title);
  if (count() > before && !focused_) wantsAttention_ = true;
}

void UnreadCount::notificationShown() {
  if (focused_) return;
  ++notifications_;
  wantsAttention_ = true;
}

void UnreadCount::focusChanged(bool focused) {
  focused_ = focused;
  if (!focused) return;
  notifications_ = 0;
  wantsAttention_ = false;
}

}  // namespace windows
