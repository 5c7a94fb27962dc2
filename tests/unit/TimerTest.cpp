// The timer runs on the default main context; windows of real time are generous and only firing
// counts are asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "LoopSupport.h"
#include "ui/Timer.h"

namespace {

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr unsigned kInterval = 20;

// A timer never fires more often than once per interval (GLib never fires a timeout early).
int mostFiringsIn(Clock::duration elapsed) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / kInterval) + 1;
}

TEST(Timer, StartsDisabledAndDoesNotFireUntilEnabled) {
  int fired = 0;
  ui::Timer timer("Timer1", kInterval, [&] { ++fired; });
  EXPECT_FALSE(timer.enabled());
  runFor(150ms);
  timer.setInterval(10);  // re-timing a disabled timer does not start it
  runFor(150ms);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(timer.enabled());
}

TEST(Timer, FiresRepeatedlyOncePerIntervalWhileEnabled) {
  int fired = 0;
  ui::Timer timer("Timer1", kInterval, [&] { ++fired; });
  const auto start = Clock::now();
  timer.setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 5; }, 5s)) << "fired " << fired << " times";
  EXPECT_LE(fired, mostFiringsIn(Clock::now() - start));
  EXPECT_TRUE(timer.enabled());
}

TEST(Timer, StopsWhenDisabled) {
  int fired = 0;
  ui::Timer timer("Timer1", kInterval, [&] { ++fired; });
  timer.setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 2; }, 5s));
  timer.setEnabled(false);
  const int atStop = fired;
  runFor(200ms);
  EXPECT_EQ(fired, atStop);
}

TEST(Timer, HandlerCanDisableItsOwnTimer) {
  int fired = 0;
  ui::Timer* self = nullptr;
  ui::Timer timer("Timer1", kInterval, [&] {
    if (++fired == 2) self->setEnabled(false);
  });
  self = &timer;
  timer.setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 2; }, 5s));
  runFor(200ms);
  EXPECT_EQ(fired, 2);
  EXPECT_FALSE(timer.enabled());
}

// Disabling and re-enabling from the handler must leave exactly one running source, not the old
// one kept alive next to a new one.
TEST(Timer, HandlerCanRestartItsOwnTimerWithoutDoublingIt) {
  int fired = 0;
  ui::Timer* self = nullptr;
  ui::Timer timer("Timer1", kInterval, [&] {
    ++fired;
    self->setEnabled(false);
    self->setEnabled(true);
  });
  self = &timer;
  const auto start = Clock::now();
  timer.setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 6; }, 5s)) << "fired " << fired << " times";
  runFor(100ms);
  EXPECT_LE(fired, mostFiringsIn(Clock::now() - start));
  EXPECT_TRUE(timer.enabled());
}

TEST(Timer, NewIntervalRestartsThePeriod) {
  int fired = 0;
  ui::Timer timer("Timer1", 800, [&] { ++fired; });
  timer.setEnabled(true);
  runFor(100ms);
  ASSERT_EQ(fired, 0);
  // Unrestarted, the first period would end within 700 ms from here; restarted it ends 1500 ms
  // from here.
  timer.setInterval(1500);
  EXPECT_EQ(timer.interval(), 1500u);
  runFor(1000ms);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(runUntil([&] { return fired >= 1; }, 5s));
}

TEST(Timer, IntervalZeroNeverFires) {
  int fired = 0;
  ui::Timer timer("Timer1", 0, [&] { ++fired; });
  timer.setEnabled(true);
  runFor(150ms);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer.enabled());
  timer.setInterval(kInterval);  // an enabled timer starts once it gets an interval
  EXPECT_TRUE(runUntil([&] { return fired >= 1; }, 5s));
}

TEST(Timer, SettingIntervalZeroStopsARunningTimer) {
  int fired = 0;
  ui::Timer timer("Timer1", kInterval, [&] { ++fired; });
  timer.setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 1; }, 5s));
  timer.setInterval(0);
  const int atStop = fired;
  runFor(200ms);
  EXPECT_EQ(fired, atStop);
}

TEST(Timer, DestroyedFromItsOwnHandlerFiresNoMore) {
  int fired = 0;
  std::unique_ptr<ui::Timer> timer;
  timer = std::make_unique<ui::Timer>("Timer1", kInterval, [&] {
    ++fired;
    timer.reset();
  });
  timer->setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 1; }, 5s));
  runFor(200ms);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(timer, nullptr);
}

TEST(Timer, DestroyedWhileEnabledNeverFires) {
  int fired = 0;
  auto timer = std::make_unique<ui::Timer>("Timer1", kInterval, [&] { ++fired; });
  timer->setEnabled(true);
  timer.reset();
  runFor(200ms);
  EXPECT_EQ(fired, 0);
}

// A timer owned by a component goes with it, even when the owner is freed by the timer's handler.
TEST(Timer, OwnerFreedFromTheHandlerTakesTheTimerWithIt) {
  int fired = 0;
  auto owner = std::make_unique<ui::Component>("frmRoot1");
  owner->own<ui::Timer>("Timer1", kInterval, [&] {
    ++fired;
    owner.reset();
  });
  owner->component<ui::Timer>("Timer1").setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return fired >= 1; }, 5s));
  runFor(200ms);
  EXPECT_EQ(fired, 1);
}

}  // namespace
