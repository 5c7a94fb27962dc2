// The error page's automatic attempts: due on the schedule, held back while the page area is off
// screen and made as soon as it is shown, and none after a failure that must wait for the user.
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "tests/unit/LoopSupport.h"
#include "web/failures/Reconnector.h"

namespace {

using namespace std::chrono_literals;
using testsupport::runFor;
using testsupport::runUntil;

class Reconnecting : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.add(area_);
    area_.show();
  }
  Gtk::Window window_;
  Gtk::Label area_{"page"};
  int attempts_ = 0;
  web::Reconnector reconnector_{GTK_WIDGET(area_.gobj()), [this] { ++attempts_; }};
};

TEST_F(Reconnecting, AttemptDueWhileHiddenIsMadeWhenShown) {
  reconnector_.failed(true);  // first attempt after 2 s
  runFor(2500ms);
  EXPECT_EQ(attempts_, 0) << "tried while the page area was off screen";
  EXPECT_TRUE(reconnector_.waiting());
  window_.show();
  EXPECT_TRUE(runUntil([&] { return attempts_ == 1; }, 2s)) << "no attempt once shown";
  runFor(300ms);
  EXPECT_EQ(attempts_, 1);
  EXPECT_FALSE(reconnector_.waiting());
}

TEST_F(Reconnecting, NoAttemptWhenTheFailureWaitsForTheUserOrAPageCame) {
  window_.show();
  ASSERT_TRUE(runUntil([&] { return area_.get_mapped(); }));
  reconnector_.failed(false);
  EXPECT_FALSE(reconnector_.waiting());
  reconnector_.failed(true);
  reconnector_.recovered();  // a page was shown before the attempt fell due
  runFor(2500ms);
  EXPECT_EQ(attempts_, 0);
  // The schedule starts afresh: the next failure is tried after 2 s again.
  reconnector_.failed(true);
  EXPECT_TRUE(runUntil([&] { return attempts_ == 1; }, 3s));
}

}  // namespace
