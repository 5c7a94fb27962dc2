// The launcher (LauncherWindow), created without an application object as the forms allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"
#include "ui/Application.h"
#include "windows/Launcher/MainWindowModule.h"

namespace {

using namespace testsupport;

// Each test gets its own launcher and drives it through its components, looked up by name, and
// through its own methods. Nothing runs the main loop unless a test does so, so the timers fire
// only in tests that call runUntil or runFor or open a modal box.
class Launcher : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, where
    // resetting the empty pointer does nothing.
    ASSERT_EQ(ui::Application::current(), nullptr);
    launcher = std::make_unique<windows::LauncherWindow>(app::product());
  }
  // DestroyingItDestroysTheMainWindow has already emptied the pointer by the time this runs, so
  // the second reset has no effect there.
  void TearDown() override { launcher.reset(); }

  // The caller supplies the component's type along with its name. The reference must not be used
  // once the launcher has been reset.
  template <class T>
  T& get(const char* name) {
    return launcher->component<T>(name);
  }
  // The main window the launcher made for the chosen mode, or nullptr.
  windows::MainWindow* mainWindow() { return dynamic_cast<windows::MainWindow*>(launcher->mainWindow()); }
  ui::Timer& timer1() { return get<ui::Timer>("Timer1"); }
  ui::Timer& timer2() { return get<ui::Timer>("Timer2"); }

  std::unique_ptr<windows::LauncherWindow> launcher;
};

TEST_F(Launcher, HasEveryComponentByNameAndKind) {
  const std::vector<std::pair<const char*, const char*>> expected{{"suiForm1", "SkinFrame"},
                                                                  {"Panel1", "Panel"},
                                                                  {"Image2", "Picture"},
                                                                  {"Label1", "Label"},
                                                                  {"Label2", "Label"},
                                                                  {"lbl1", "Label"},
                                                                  {"lbl2", "Label"},
                                                                  {"lbl3", "Label"},
                                                                  {"lbl5", "Label"},
                                                                  {"lbl6", "Label"},
                                                                  {"lbl7", "Label"},
                                                                  {"lbl8", "Label"},
                                                                  {"lbl9", "Label"},
                                                                  {"suiButton1", "SkinButton"},
                                                                  {"suiButton2", "SkinButton"},
                                                                  {"ProgressBar1", "ProgressBar"},
                                                                  {"Timer1", "Timer"},
                                                                  {"Timer2", "Timer"}};
  for (const auto& [name, kind] : expected) {
    // The trace puts the component's name in the failure message, since the line number is the
    // same for every row.
    SCOPED_TRACE(name);
    EXPECT_EQ(kindOf(launcher->findComponent(name)), kind);
  }
  // The label names jump from lbl3 to lbl5. The list of names in
  // ModeLabelsReadAsTwoParagraphsTopToBottom has the same gap.
  EXPECT_EQ(launcher->findComponent("lbl4"), nullptr);
  // The main window comes into being only when a mode button is pressed, so a fresh launcher must
  // own none. The tests that count one after a press rely on this starting point.
  EXPECT_EQ(countOfKind(*launcher, "MainWindow"), 0);
  EXPECT_EQ(mainWindow(), nullptr);
}

TEST_F(Launcher, ShowsItsCaptionsAndTexts) {
  EXPECT_EQ(get<skin::SkinFrame>("suiForm1").caption(), app::product().caption);
  EXPECT_EQ(get<ui::Label>("Label1").text(), app::product().title);
  EXPECT_EQ(get<ui::Label>("Label2").text(), std::string("电话：") + app::product().supportPhone);
  EXPECT_EQ(get<skin::SkinButton>("suiButton1").caption(), "连网模式");
  EXPECT_EQ(get<skin::SkinButton>("suiButton2").caption(), "断网模式");
  EXPECT_FALSE(get<skin::SkinFrame>("suiForm1").settings().canMaximize);
}

// The explanation is split over eight labels; read top to bottom they give the two paragraphs.
TEST_F(Launcher, ModeLabelsReadAsTwoParagraphsTopToBottom) {
  // Each pair holds the label's top edge first, because pairs compare by their first member.
  // Labels with tops 40 and 60 therefore sort in reading order whatever their names are.
  std::vector<std::pair<int, std::string>> lines;
  for (const char* name : {"lbl1", "lbl2", "lbl3", "lbl5", "lbl6", "lbl7", "lbl8", "lbl9"}) {
    auto& label = get<ui::Label>(name);
    // The top is measured in the client area's coordinates, which makes the labels comparable with
    // one another.
    lines.emplace_back(launcher->client().boundsOf(label.widget()).top, label.text());
  }
  // Two labels with the same top would be ordered by their text, so the check depends on every
  // label having its own row.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line.second;
  EXPECT_EQ(text,
            "连网模式下，在后台可以实时看到前台的销售情况，后台修改的资料能在前台及时反映出来。"
            "断网模式下，在后台不能及时看到前台的销售情况，前台必须上传后台才能看到前台的销售情况。"
            "后台修改的基本资料必须下载到本地后才能反映出来。");
}

TEST_F(Launcher, ProgressBarAndTimersStartIdle) {
  const auto& bar = get<ui::ProgressBar>("ProgressBar1");
  EXPECT_EQ(bar.range().min(), 0);
  EXPECT_EQ(bar.range().max(), 100);
  // With a range of 0 to 100 and a step of 10, ten advances fill the bar. The tick test below
  // counts on this.
  EXPECT_EQ(bar.range().step(), 10);
  EXPECT_EQ(bar.position(), 0);
  EXPECT_EQ(timer1().interval(), 6000u);
  EXPECT_EQ(timer2().interval(), 1000u);
  // Both timers wait for a mode to be chosen. One running from the start could move the bar or
  // hand over before there is a main window.
  EXPECT_FALSE(timer1().enabled());
  EXPECT_FALSE(timer2().enabled());
  EXPECT_FALSE(launcher->modeChosen());
}

TEST_F(Launcher, IsAFixedSizeCentredWindow) {
  EXPECT_FALSE(launcher->window().get_resizable());
  EXPECT_EQ(launcher->window().get_role(), "TfrmRoot1");
  EXPECT_FALSE(launcher->window().get_decorated());
}

// The window opens with focus on the first control in tab order that takes it; Tab and Shift+Tab
// follow the tab order (band, the two buttons, the bar), skipping what cannot take focus and
// wrapping at either end.
TEST_F(Launcher, TabMovesFocusBetweenTheModeButtonsInTabOrder) {
  launcher->bringToFront();
  auto& window = launcher->window();
  // Keys go to the active window; GTK moves focus as for a key press only there.
  ASSERT_TRUE(runUntil([&] { return window.is_active(); })) << "the window manager never activated the launcher";
  // No widget may have the focus, in which case get_focus returns null. The placeholder text then
  // shows up in the failure message instead of a null dereference.
  auto focused = [&] {
    return window.get_focus() ? std::string(window.get_focus()->get_name()) : std::string("(none)");
  };
  EXPECT_EQ(focused(), "suiButton1");
  // Starting on suiButton1, the first step moves forward to suiButton2 and the second wraps to
  // suiButton1. The third wraps backward to suiButton2 and the fourth moves back to suiButton1, so
  // each direction is tried both with and without wrapping.
  const std::vector<std::pair<Gtk::DirectionType, const char*>> steps{{Gtk::DIR_TAB_FORWARD, "suiButton2"},
                                                                      {Gtk::DIR_TAB_FORWARD, "suiButton1"},
                                                                      {Gtk::DIR_TAB_BACKWARD, "suiButton2"},
                                                                      {Gtk::DIR_TAB_BACKWARD, "suiButton1"}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Asks GTK for the focus move directly, so no key event has to be made up and delivered.
    window.child_focus(steps[i].first);
    EXPECT_EQ(focused(), steps[i].second);
  }
}

// The parameter is the name of the button to press. Launcher is already a testing::Test, so only
// the parameter interface is added; TestWithParam would bring in a second Test base.
class LauncherButton : public Launcher, public testing::WithParamInterface<const char*> {};

// Both buttons do the same: the offline mode differs only on the hosted side.
TEST_P(LauncherButton, CreatesTheHiddenMainWindowAndStartsTheTimers) {
  // The click is handled before it returns, so the checks below need no run of the main loop.
  get<skin::SkinButton>(GetParam()).click();
  ASSERT_EQ(countOfKind(*launcher, "MainWindow"), 1);
  // The newest component is expected at the end of the list. Comparing it with mainWindow() shows
  // that the window the launcher reports is the very one it has just come to own.
  auto* created = dynamic_cast<windows::MainWindow*>(&launcher->componentAt(launcher->componentCount() - 1));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(mainWindow(), created);
  EXPECT_EQ(created->owner(), launcher.get());
  // Choosing a mode only prepares the window. It stays hidden until the hand-over, while its start
  // page is already requested.
  EXPECT_FALSE(created->visible());
  EXPECT_TRUE(timer1().enabled());
  EXPECT_TRUE(timer2().enabled());
  EXPECT_TRUE(launcher->modeChosen());
  EXPECT_FALSE(get<skin::SkinButton>("suiButton1").widget().get_sensitive());
  EXPECT_FALSE(get<skin::SkinButton>("suiButton2").widget().get_sensitive());
  EXPECT_EQ(created->component<web::WebBrowser>("WebBrowser1").address(), app::product().startUrl);
}

// A button can still be clicked programmatically (or by a queued press) once insensitive.
TEST_P(LauncherButton, ASecondPressOfEitherButtonCreatesNoSecondMainWindow) {
  get<skin::SkinButton>(GetParam()).click();
  windows::MainWindow* first = mainWindow();
  ASSERT_NE(first, nullptr);
  // Both buttons are pressed again and then the first one once more, which covers the same button,
  // the other one and a repeated press. The window must stay the same object, not merely stay one
  // in number.
  for (const char* again : {"suiButton1", "suiButton2", GetParam()}) {
    SCOPED_TRACE(again);
    get<skin::SkinButton>(again).click();
    EXPECT_EQ(countOfKind(*launcher, "MainWindow"), 1);
    EXPECT_EQ(mainWindow(), first);
  }
  EXPECT_TRUE(timer1().enabled());
  EXPECT_TRUE(timer2().enabled());
}

// The button's name becomes the test's suffix. gtest requires these suffixes to be unique and made
// of letters, digits and underscores, which the two names are.
INSTANTIATE_TEST_SUITE_P(Buttons, LauncherButton, testing::Values("suiButton1", "suiButton2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A main window that cannot be made (its module missing or broken) is reported to the user, and
// the buttons work again, so a press after the cause is mended goes on as usual.
TEST_F(Launcher, MainWindowThatCannotBeLoadedIsReportedAndTheButtonsWorkAgain) {
  launcher->show();
  int attempts = 0;
  // The return type has to be spelled out: the body only throws, so it would be deduced as void
  // and the lambda would not fit the factory's type.
  launcher->mainWindowFactory = [&](ui::Component&, const windows::Product&) -> windows::MainWindowInterface& {
    ++attempts;
    throw std::runtime_error("cannot load the program module: not installed");
  };
  Seen seen;
  // The answer is set up before the click because the message box runs its own loop inside the
  // click, which returns only once the box is closed.
  auto answer = answerWhenShown(seen, "确定");
  get<skin::SkinButton>("suiButton1").click();
  answer.disconnect();
  EXPECT_EQ(attempts, 1);
  ASSERT_TRUE(seen.shown) << "no message box";
  EXPECT_EQ(seen.transientFor, &launcher->window());
  // The text of the exception has to reach the user, not just a general notice that something
  // failed.
  EXPECT_NE(seen.text.find("not installed"), std::string::npos) << seen.text;
  EXPECT_EQ(mainWindow(), nullptr);
  // A failed attempt must leave the launcher as it was before the press: no mode chosen, timers
  // stopped and both buttons sensitive.
  EXPECT_FALSE(launcher->modeChosen());
  EXPECT_FALSE(timer1().enabled());
  EXPECT_FALSE(timer2().enabled());
  EXPECT_TRUE(get<skin::SkinButton>("suiButton1").widget().get_sensitive());
  EXPECT_TRUE(get<skin::SkinButton>("suiButton2").widget().get_sensitive());

  // Puts a working loader in place and presses the other button, which shows that the failure left
  // neither button blocked.
  launcher->mainWindowFactory = windows::loadMainWindow;
  get<skin::SkinButton>("suiButton2").click();
  EXPECT_NE(mainWindow(), nullptr);
  EXPECT_TRUE(timer1().enabled());
}

TEST_F(Launcher, ProgressTicksAdvanceByTenAndStopAtTheEnd) {
  get<skin::SkinButton>("suiButton1").click();
  auto& bar = get<ui::ProgressBar>("ProgressBar1");
  // The cast to a reference throws if the widget is of another type, which fails the test at this
  // point.
  auto& gtkBar = dynamic_cast<Gtk::ProgressBar&>(bar.widget());
  // Three ticks more than the ten that fill the bar. Tick 7 gives position 70 and fraction 0.7,
  // while ticks 10 to 13 all give 100 and 1.0.
  for (int tick = 1; tick <= 13; ++tick) {
    // Called directly, with the main loop not running, so no timer can add a tick of its own
    // between the checks.
    launcher->advanceProgress();
    SCOPED_TRACE(tick);
    EXPECT_EQ(bar.position(), std::min(10 * tick, 100));
    EXPECT_DOUBLE_EQ(gtkBar.get_fraction(), std::min(10 * tick, 100) / 100.0);
  }
}

TEST_F(Launcher, HandOverShowsTheMainWindowHidesTheLauncherAndStopsBothTimers) {
  launcher->show();
  get<skin::SkinButton>("suiButton2").click();
  ASSERT_NE(mainWindow(), nullptr);
  // Called directly instead of waiting for a timer, so the state can be checked as soon as it
  // returns.
  launcher->handOver();
  EXPECT_TRUE(mainWindow()->visible());
  EXPECT_FALSE(launcher->visible());
  EXPECT_FALSE(timer1().enabled());
  EXPECT_FALSE(timer2().enabled());
}

// The same hand-over driven by the launcher's own timers, re-timed to keep the test short.
TEST_F(Launcher, HandOverHappensOnceFromItsOwnTimers) {
  launcher->show();
  get<skin::SkinButton>("suiButton1").click();
  // The new intervals are set after the press has started the timers. Timer2 can fire about twenty
  // times within one interval of Timer1, so the bar has time to move before the launcher hides.
  timer2().setInterval(20);
  timer1().setInterval(400);
  ASSERT_TRUE(runUntil([&] { return !launcher->visible(); }, 10s));
  ASSERT_NE(mainWindow(), nullptr);
  EXPECT_TRUE(mainWindow()->visible());
  EXPECT_FALSE(timer1().enabled());
  EXPECT_FALSE(timer2().enabled());
  // The exact position depends on how the loop schedules the ticks, so only its bounds are
  // checked. The value is kept for comparison after the quiet spell below.
  const int position = get<ui::ProgressBar>("ProgressBar1").position();
  EXPECT_GT(position, 0);
  EXPECT_LE(position, 100);
  // Nothing ticks after the hand-over: the main window is not raised again, the bar stands still.
  mainWindow()->hide();
  // Longer than the 400 set for Timer1 and many times the 20 set for Timer2, so a timer still
  // running would raise the window or move the bar in this time.
  runFor(500ms);
  EXPECT_FALSE(mainWindow()->visible());
  EXPECT_EQ(get<ui::ProgressBar>("ProgressBar1").position(), position);
}

TEST_F(Launcher, DestroyingItDestroysTheMainWindow) {
  get<skin::SkinButton>("suiButton1").click();
  ASSERT_NE(mainWindow(), nullptr);
  // The raw pointer is kept only for comparing addresses. After the launcher is gone it must not
  // be dereferenced.
  GtkWindow* created = mainWindow()->window().gobj();
  auto isToplevel = [](GtkWindow* w) {
    for (auto* t : Gtk::Window::list_toplevels())
      if (t->gobj() == w) return true;
    return false;
  };
  // Without this check the last one could pass merely because the window had never been in the
  // list.
  ASSERT_TRUE(isToplevel(created));
  launcher.reset();
  EXPECT_FALSE(isToplevel(created));
}

}  // namespace
