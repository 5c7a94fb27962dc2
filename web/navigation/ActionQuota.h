#pragma once
// What a page may do once per user action, as browsers allow one pop-up per click: a page whose
// click handler calls window.open fifty times gets the first window only. A quota with a time
// limit holds only that long after the action and not before the first, as browsers let a page
// start a download only just after the user used it: a page that sends itself to a download
// address every second without the user gets nothing.
#include <chrono>
#include <optional>

namespace web {

class ActionQuota {
 public:
  using Clock = std::chrono::steady_clock;

  // Without a time limit: one before the first action, then one per action, whenever it is spent.
  ActionQuota() = default;
  // One per action, spent within `lasts` of it.
  explicit ActionQuota(Clock::duration lasts) : lasts_(lasts), spent_(true) {}

  // A press of a mouse button or a key on the page.
  void onUserAction(Clock::time_point now = Clock::now()) {
    actedAt_ = now;
    spent_ = false;
    refusalTold_ = false;
  }
  bool available(Clock::time_point now = Clock::now()) const {
    return !spent_ && (!lasts_ || now - actedAt_ <= *lasts_);
  }
  // What the action started is still under way (an answer the user waits for came only now): the
  // action counts from now, unless its quota is spent.
  void renew(Clock::time_point now = Clock::now()) {
    if (!spent_) actedAt_ = now;
  }
  void spend() { spent_ = true; }
  // Whether a refusal is the first since the user's last action (told once in the log).
  bool firstRefusal() {
    const bool first = !refusalTold_;
    refusalTold_ = true;
    return first;
  }

 private:
  std::optional<Clock::duration> lasts_;
  bool spent_ = false;
  bool refusalTold_ = false;
  Clock::time_point actedAt_{};
};

}  // namespace web
