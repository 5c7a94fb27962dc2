// The main window's unread count: what a page's title says, else the site's notifications since the
// window last had the focus; and when the window asks for attention.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/UpdateThrottle.h"
#include "web/downloads/DownloadNotices.h"
#include "windows/Main/UnreadCount.h"

namespace {

TEST(UnreadCountInTitle, ReadsTheNumberInParenthesesAtTheStart) {
  struct Case {
    const char* title;
    std::optional<int> count;
  };
  const Case cases[] = {
      {"(3) x", 3},
      {"（3）x", 3},  // full-width, as Chinese titles write them
      {"(99+) x", 99},
      {"(0) x", 0},
      {"x (3)", std::nullopt},
      {"(abc) x", std::nullopt},
      {"", std::nullopt},
      {"(12)订单管理", 12},
      {"  (4) x", 4},
      {"(3） x", 3},
      {"() x", std::nullopt},
      {"(3 x", std::nullopt},
      {"(-3) x", std::nullopt},
      {"(+3) x", std::nullopt},
      {"(999999) x", 999999},
      {"(1234567) x", std::nullopt},  // no count a person reads; and no overflow
      {"(99999999999999999999) x", std::nullopt},
      {"订单 (3)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(windows::unreadCountInTitle(c.title), c.count) << "title: " << c.title;
}

// What happens to the window, step by step.
enum class Step { Title, Notification, Focus, Blur };
struct Event {
  Step step;
  const char* title = "";
};
struct Expected {
  int count;
  bool wantsAttention;
};

TEST(UnreadCount, FollowsTheTitleElseCountsNotificationsUntilTheFocusComes) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    Expected after;
  };
  const Case cases[] = {
      {"nothing happened", {}, {0, false}},
      {"a title count without the focus asks", {{Step::Title, "(2) x"}}, {2, true}},
      {"a title count with the focus does not ask", {{Step::Focus}, {Step::Title, "(2) x"}}, {2, false}},
      {"a falling title count does not ask",
       {{Step::Focus}, {Step::Title, "(5) x"}, {Step::Blur}, {Step::Title, "(4) x"}},
       {4, false}},
      {"a rising one does", {{Step::Focus}, {Step::Title, "(4) x"}, {Step::Blur}, {Step::Title, "(5) x"}}, {5, true}},
      {"notifications count without the focus", {{Step::Notification}, {Step::Notification}}, {2, true}},
      {"a notification under the focus is seen there", {{Step::Focus}, {Step::Notification}}, {0, false}},
      {"the focus clears notifications and attention", {{Step::Notification}, {Step::Focus}}, {0, false}},
      {"after the focus went, counting starts again",
       {{Step::Notification}, {Step::Focus}, {Step::Blur}, {Step::Notification}},
       {1, true}},
      {"the title's count wins over notifications", {{Step::Notification}, {Step::Title, "(7) x"}}, {7, true}},
      {"(0) counts zero, whatever came", {{Step::Notification}, {Step::Title, "(0) x"}}, {0, true}},
      {"a title without a count leaves the notifications",
       {{Step::Title, "(3) x"}, {Step::Notification}, {Step::Title, "x"}},
       {1, true}},
      {"the focus keeps the title's count", {{Step::Title, "(3) x"}, {Step::Focus}}, {3, false}},
  };
  for (const Case& c : cases) {
    windows::UnreadCount unread;
    for (const Event& e : c.events) switch (e.step) {
        case Step::Title:
          unread.titleChanged(e.title);
          break;
        case Step::Notification:
          unread.notificationShown();
          break;
        case Step::Focus:
          unread.focusChanged(true);
          break;
        case Step::Blur:
          unread.focusChanged(false);
          break;
      }
    EXPECT_EQ(unread.count(), c.after.count) << c.what;
    EXPECT_EQ(unread.wantsAttention(), c.after.wantsAttention) << c.what;
  }
}

TEST(DownloadsProgress, CountsTheDownloadsOfKnownSizeTogether) {
  struct Case {
    const char* what;
    std::vector<web::RunningDownload> running;
    std::optional<double> progress;
  };
  const Case cases[] = {
      {"none runs", {}, std::nullopt},
      {"sizes unknown", {{"a", 500, 0}, {"b", 10, 0}}, std::nullopt},
      {"one", {{"a", 25, 100}}, 0.25},
      {"together, by bytes", {{"a", 100, 100}, {"b", 0, 300}}, 0.25},
      {"unknown sizes left out", {{"a", 50, 100}, {"b", 4096, 0}}, 0.5},
      {"more than promised is complete", {{"a", 150, 100}}, 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(web::downloadsProgress(c.running), c.progress) << c.what;
}

// What the tray and the dock are told of a flood: the first change at once, then one an interval,
// each at the interval's end.
TEST(UpdateThrottle, AFloodOfUpdatesGoesOnceAnInterval) {
  using namespace std::chrono_literals;
  using Clock = ui::UpdateThrottle::Clock;
  struct Step {
    std::chrono::milliseconds at;    // an update is wanted
    std::chrono::milliseconds wait;  // before it may go
    bool sends;                      // the caller sends it when it may (else one is waiting already)
  };
  const Step steps[] = {
      {0ms, 0ms, true},       // after a quiet time: at once
      {1ms, 249ms, true},     // sooner: at the interval's end
      {2ms, 248ms, false},    // one is waiting already; it takes the latest state
      {250ms, 250ms, false},  // the one that waited has just gone: a whole interval to the next
      {251ms, 249ms, true},   // the next waits for the next interval
      {1000ms, 0ms, true},    // quiet again: at once
  };
  ui::UpdateThrottle throttle(250ms);
  const auto start = Clock::time_point{} + 100s;
  bool waiting = false;  // an update waits for its time, `due`
  Clock::time_point due{};
  for (const Step& step : steps) {
    const auto now = start + step.at;
    if (waiting && due <= now) {
      throttle.sent(due);
      waiting = false;
    }
    EXPECT_EQ(throttle.wait(now), step.wait) << step.at.count() << " ms";
    if (!step.sends || waiting) continue;
    if (throttle.wait(now) == 0ms) {
      throttle.sent(now);
    } else {
      due = now + throttle.wait(now);
      waiting = true;
    }
  }
}

}  // namespace
