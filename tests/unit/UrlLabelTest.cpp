/*
 * Drives a skin::UrlLabel through direct click() calls and through synthetic GTK pointer events,
 * and checks what reaches its opener and its onClick handler. Both callbacks append to the one log
 * in Caption, so comparing the whole vector checks their order as well as their content. The
 * pointer tests first show the label's widget in an offscreen window, because send() needs the
 * widget's GdkWindow.
 */
#include <gtest/gtest.h>
#include <gtkmm/offscreenwindow.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "skin/UrlLabel.h"

namespace {

using namespace testsupport;

const ui::FontSpec kFont{"Tahoma", 14, false, false, true, ui::clBlue};

// A caption whose opener and click handler write what they are given into one log.
struct Caption {
  // Both lambdas capture this, so a Caption has to stay where it was built: a copy or a move would
  // leave them writing to the old object's log.
  explicit Caption(const std::string& target, bool openerSucceeds = true)
      : label("suiURLLabel1", "site.test.example", target, kFont, ui::clRed,
              [this, openerSucceeds](const std::string& a) {
                log.push_back("open " + a);
                return openerSucceeds;
              }) {
    label.onClick = [this] { log.push_back("onClick"); };
  }
  // Declared before label, so it exists before the callbacks can run and is destroyed after them.
  std::vector<std::string> log;
  skin::UrlLabel label;
};

TEST(UrlLabel, ClickOpensTheTargetThenRunsOnClick) {
  Caption c("site.test.example");
  c.label.click();
  EXPECT_EQ(c.log, (std::vector<std::string>{"open http://site.test.example", "onClick"}));
  EXPECT_EQ(c.label.caption(), "site.test.example");
}

TEST(UrlLabel, ClickOpensTheTrimmedAddressGivenInFull) {
  Caption c("  https://x.example/page  ");
  c.label.click();
  EXPECT_EQ(c.log, (std::vector<std::string>{"open https://x.example/page", "onClick"}));
}

TEST(UrlLabel, BlankTargetOnlyRunsOnClick) {
  for (const char* target : {"", "   "}) {
    SCOPED_TRACE(std::string("target \"") + target + "\"");
    Caption c(target);
    c.label.click();
    EXPECT_EQ(c.log, std::vector<std::string>{"onClick"});
  }
}

TEST(UrlLabel, OnClickRunsEvenWhenNothingOpened) {
  Caption c("site.test.example", false);
  c.label.click();
  // The opener is still called once and its false result changes nothing in the log.
  EXPECT_EQ(c.log, (std::vector<std::string>{"open http://site.test.example", "onClick"}));
}

TEST(UrlLabel, ClickWithoutOnClickOnlyOpens) {
  Caption c("site.test.example");
  c.label.onClick = nullptr;
  c.label.click();
  EXPECT_EQ(c.log, std::vector<std::string>{"open http://site.test.example"});
}

// Pointer events as GTK delivers them to the caption.
enum class Ev { Press1, Press3, DoublePress1, Release1, Release3, Enter, Leave };

// Delivers the event synchronously, so the caller can check the log or the hover state as soon as
// this returns. The widget must be realized, or get_window() has nothing to give.
void send(Gtk::Widget& widget, Ev ev) {
  GdkEventType type = GDK_BUTTON_PRESS;
  guint button = 1;
  switch (ev) {
    case Ev::Press1:
      break;
    case Ev::Press3:
      button = 3;
      break;
    case Ev::DoublePress1:
      type = GDK_2BUTTON_PRESS;
      break;
    case Ev::Release1:
      type = GDK_BUTTON_RELEASE;
      break;
    case Ev::Release3:
      type = GDK_BUTTON_RELEASE;
      button = 3;
      break;
    case Ev::Enter:
      type = GDK_ENTER_NOTIFY;
      break;
    case Ev::Leave:
      type = GDK_LEAVE_NOTIFY;
      break;
  }
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free() releases the event's window, so the event needs a reference of its own.
  event->any.window = static_cast<GdkWindow*>(g_object_ref(widget.get_window()->gobj()));
  // GdkEvent is a union: only the member that belongs to the event type may be filled in.
  if (type == GDK_ENTER_NOTIFY || type == GDK_LEAVE_NOTIFY)
    event->crossing.mode = GDK_CROSSING_NORMAL;
  else
    event->button.button = button;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(widget.gobj(), event);
  gdk_event_free(event);
}

struct PointerCase {
  const char* name;
  std::vector<Ev> events;
  // Expected count of openings and, equally, of onClick calls.
  int opened;
};

class UrlLabelPointer : public testing::TestWithParam<PointerCase> {};

TEST_P(UrlLabelPointer, OpensOnALeftPressAndReleaseOverTheCaption) {
  Caption c("site.test.example");
  Gtk::OffscreenWindow window;
  window.add(c.label.widget());
  window.show_all();
  for (Ev ev : GetParam().events) send(c.label.widget(), ev);
  EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "open http://site.test.example"), GetParam().opened);
  EXPECT_EQ(std::count(c.log.begin(), c.log.end(), "onClick"), GetParam().opened);
  // The window is destroyed before c, so the caption's widget is taken out first.
  window.remove();
}

// GTK reports a double click as a second press followed by GDK_2BUTTON_PRESS, so
// DoubleClickOpensOnce sends both before the last release and still expects 1, where TwoClicks
// expects 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlLabelPointer,
    testing::Values(
        PointerCase{"LeftClick", {Ev::Enter, Ev::Press1, Ev::Release1}, 1},
        PointerCase{"TwoClicks", {Ev::Press1, Ev::Release1, Ev::Press1, Ev::Release1}, 2},
        PointerCase{"DoubleClickOpensOnce", {Ev::Press1, Ev::Release1, Ev::Press1, Ev::DoublePress1, Ev::Release1}, 1},
        PointerCase{"ReleaseWithoutPress", {Ev::Release1}, 0}, PointerCase{"RightClick", {Ev::Press3, Ev::Release3}, 0},
        PointerCase{"LeftPressRightRelease", {Ev::Press1, Ev::Release3, Ev::Release1}, 0},
        PointerCase{"DraggedOffBeforeRelease", {Ev::Enter, Ev::Press1, Ev::Leave, Ev::Release1}, 0}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

TEST(UrlLabel, FollowsThePointerInAndOut) {
  Caption c("site.test.example");
  Gtk::OffscreenWindow window;
  window.add(c.label.widget());
  window.show_all();
  EXPECT_FALSE(c.label.hovered());
  send(c.label.widget(), Ev::Enter);
  EXPECT_TRUE(c.label.hovered());
  send(c.label.widget(), Ev::Leave);
  EXPECT_FALSE(c.label.hovered());
  EXPECT_TRUE(c.log.empty());
  window.remove();
}

}  // namespace
