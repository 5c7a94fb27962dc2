#pragma once
// The main window's unread count and when it asks for attention. The count is what the site says:
// the number its page's title starts with, as web apps write it ("(3) 订单管理"), or, while the
// title has none, the site's notifications since the window last had the focus.
#include <optional>
#include <string_view>

namespace windows {

// The number in parentheses (ASCII or full-width) at the start of a title: "(3) x" and "（3）x" are
// 3, "(99+) x" is 99, "(0) x" is 0; nothing for "x (3)", "(abc) x" or an empty title.
std::optional<int> unreadCountInTitle(std::string_view title);

class UnreadCount {
 public:
  // While the window lacks the focus, a count that grows or a notification asks for attention; a
  // notification that comes while the window has the focus is seen there and not counted.
  void titleChanged(std::string_view title);
  void notificationShown();
  // Getting the focus clears the notifications' count and the request for attention.
  void focusChanged(bool focused);

  int count() const { return titleCount_.value_or(notifications_); }
  bool wantsAttention() const { return wantsAttention_; }

 private:
  std::optional<int> titleCount_;
  int notifications_ = 0;
  bool focused_ = false;
  bool wantsAttention_ = false;
};

}  // namespace windows
