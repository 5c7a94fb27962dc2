// The main window's browser input filter on the real dispatch path: events go through GDK's queue,
// the application's pre-dispatch hook and GTK's dispatcher, and the tests watch which widgets'
// button signals they reach. Needs an X display; one application object serves the whole process.
#include <gtest/gtest.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ProductFromBuild.h"
#include "platform/GLibPtr.h"
#include "platform/GObjectPtr.h"
#include "ui/Application.h"
#include "web/WebBrowser.h"
#include "windows/Main/BrowserInputFilter.h"
#include "windows/Main/MainWindow.h"

namespace {

using namespace std::chrono_literals;

// Runs the loop until `done` holds. The limit only keeps a broken case from hanging the suite.
template <class Pred>
bool waitUntil(Pred done, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Runs the loop until GDK's queue is empty, so every event put so far has been dispatched or
// dropped, then lets whatever that set off run too.
void drain() {
  GdkDisplay* display = gdk_display_get_default();
  for (;;) {
    GdkEvent* next = gdk_display_peek_event(display);
    if (!next) break;
    gdk_event_free(next);
    g_main_context_iteration(nullptr, FALSE);
  }
  for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

guint32 eventTime() {
  return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

// Queues a button event for `target` at `at` (its middle by default), as GDK would after reading
// it from the X server.
void putButton(GdkWindow* target, GdkEventType type, guint button, std::optional<GdkPoint> at = std::nullopt) {
  const GdkPoint point = at.value_or(GdkPoint{gdk_window_get_width(target) / 2, gdk_window_get_height(target) / 2});
  GdkEvent* e = gdk_event_new(type);
  e->button.window = GDK_WINDOW(g_object_ref(target));
  e->button.time = eventTime();
  e->button.x = point.x;
  e->button.y = point.y;
  int rootX = 0, rootY = 0;
  gdk_window_get_root_coords(target, point.x, point.y, &rootX, &rootY);
  e->button.x_root = rootX;
  e->button.y_root = rootY;
  e->button.button = button;
  if (type == GDK_BUTTON_RELEASE)
    e->button.state = button == GDK_BUTTON_SECONDARY ? GDK_BUTTON3_MASK : GDK_BUTTON1_MASK;
  GdkDisplay* display = gdk_window_get_display(target);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  gdk_event_set_device(e, pointer);
  gdk_event_set_source_device(e, pointer);
  gdk_display_put_event(display, e);  // queues a copy
  gdk_event_free(e);
}

struct SeenButton {
  GdkEventType type;
  guint button;
  GdkWindow* window;
  bool operator==(const SeenButton&) const = default;
};

std::string describe(const std::vector<SeenButton>& seen) {
  std::string s;
  for (const auto& b : seen) s += " {type " + std::to_string(b.type) + ", button " + std::to_string(b.button) + "}";
  return s.empty() ? " nothing" : s;
}

// Records the button events that reach a widget's signals, ahead of its own handlers.
class ButtonLog {
 public:
  explicit ButtonLog(GtkWidget* widget) : widget_(GTK_WIDGET(g_object_ref(widget))) {
    g_signal_connect(widget_.get(), "button-press-event", G_CALLBACK(&ButtonLog::record), this);
    g_signal_connect(widget_.get(), "button-release-event", G_CALLBACK(&ButtonLog::record), this);
  }
  ~ButtonLog() { g_signal_handlers_disconnect_by_data(widget_.get(), this); }
  ButtonLog(const ButtonLog&) = delete;
  ButtonLog& operator=(const ButtonLog&) = delete;

  std::vector<SeenButton> seen;

 private:
  static gboolean record(GtkWidget*, GdkEventButton* e, gpointer self) {
    static_cast<ButtonLog*>(self)->seen.push_back({e->type, e->button, e->window});
    return FALSE;  // the widget still gets the event
  }
  platform::GObjectPtr<GtkWidget> widget_;
};

const char* typeName(GdkEventType t) {
  switch (t) {
    case GDK_BUTTON_PRESS:
      return "press";
    case GDK_2BUTTON_PRESS:
      return "double press";
    case GDK_3BUTTON_PRESS:
      return "triple press";
    case GDK_BUTTON_RELEASE:
      return "release";
    default:
      return "other";
  }
}

GtkWidget* pageOf(windows::MainWindow& frm) {
  return GTK_WIDGET(frm.component<web::WebBrowser>("WebBrowser1").view());
}

// Where the tests put the main window: a fixed place, so that no window manager placement is
// still under way when a test clicks.
constexpr GdkPoint kMainWindowAt{100, 100};

// A main window at a modest size, shown; its page is on screen once pageOnScreen() holds.
std::unique_ptr<windows::MainWindow> showMainWindow() {
  auto frm = std::make_unique<windows::MainWindow>(app::product());
  frm->window().unmaximize();
  frm->window().resize(800, 600);
  frm->window().move(kMainWindowAt.x, kMainWindowAt.y);
  frm->window().show();
  return frm;
}

bool pageOnScreen(windows::MainWindow& frm) {
  GtkWidget* page = pageOf(frm);
  return gtk_widget_get_mapped(page) && gdk_window_is_viewable(gtk_widget_get_window(page)) &&
         gtk_widget_get_allocated_height(page) > 1;
}

// A main window on screen, and logs on the three widgets whose windows the cases aim at: the page
// (WebKit view), the browser control (host) and the toplevel.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    frm_ = showMainWindow();
    ASSERT_TRUE(waitUntil([&] { return pageOnScreen(*frm_); })) << "the page never appeared on screen";
    // Clicks and menus need the window manager to be done with the window: placed and focused.
    ASSERT_TRUE(waitUntil([&] {
      int x = 0, y = 0;
      gdk_window_get_origin(frm_->window().get_window()->gobj(), &x, &y);
      return x == kMainWindowAt.x && y == kMainWindowAt.y && frm_->window().has_toplevel_focus();
    })) << "the window manager did not place the main window where asked, or did not focus it";
    browser_ = &frm_->component<web::WebBrowser>("WebBrowser1");
    view_ = pageOf(*frm_);
    viewWindow_ = gtk_widget_get_window(view_);
    hostWindow_ = browser_->nativeWindow();
    topWindow_ = frm_->window().get_window()->gobj();
    viewLog_ = std::make_unique<ButtonLog>(view_);
    hostLog_ = std::make_unique<ButtonLog>(GTK_WIDGET(browser_->widget().gobj()));
    topLog_ = std::make_unique<ButtonLog>(GTK_WIDGET(frm_->window().gobj()));
    drain();
    clearLogs();
  }

  void TearDown() override {
    viewLog_.reset();
    hostLog_.reset();
    topLog_.reset();
    frm_.reset();
    drain();
  }

  void clearLogs() {
    viewLog_->seen.clear();
    hostLog_->seen.clear();
    topLog_->seen.clear();
  }

  std::unique_ptr<windows::MainWindow> frm_;
  web::WebBrowser* browser_ = nullptr;
  GtkWidget* view_ = nullptr;
  GdkWindow* viewWindow_ = nullptr;
  GdkWindow* hostWindow_ = nullptr;
  GdkWindow* topWindow_ = nullptr;
  std::unique_ptr<ButtonLog> viewLog_, hostLog_, topLog_;
};

TEST_F(MainWindow, PageHasAWindowOfItsOwnInsideTheBrowserWindow) {
  // The filter tells page input from other input by the window tree; this is the tree it relies on.
  ASSERT_NE(viewWindow_, hostWindow_) << "the page draws into the browser control's own window";
  EXPECT_TRUE(windows::isDescendant(viewWindow_, hostWindow_));
  EXPECT_FALSE(windows::isDescendant(topWindow_, hostWindow_));
  EXPECT_TRUE(windows::isDescendant(hostWindow_, topWindow_));
  EXPECT_EQ(gdk_window_get_toplevel(viewWindow_), topWindow_);
  int depth = 0;
  for (GdkWindow* w = viewWindow_; w && w != hostWindow_; w = gdk_window_get_parent(w)) ++depth;
  RecordProperty("page_window_depth_below_browser_window", depth);
}

struct Aim {
  enum Target { Page, Browser, Toplevel } target;
  GdkEventType type;
  guint button;
};

std::string describe(const Aim& a) {
  static const char* const targets[] = {"page", "browser control", "toplevel"};
  return std::string(typeName(a.type)) + " of button " + std::to_string(a.button) + " at the " + targets[a.target] +
         "'s window";
}

TEST_F(MainWindow, RightButtonOnThePageIsDroppedBeforeDispatch) {
  const Aim cases[] = {
      {Aim::Page, GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY},
      {Aim::Page, GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY},
      {Aim::Page, GDK_2BUTTON_PRESS, GDK_BUTTON_SECONDARY},
      {Aim::Page, GDK_3BUTTON_PRESS, GDK_BUTTON_SECONDARY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c));
    clearLogs();
    putButton(viewWindow_, c.type, c.button);
    drain();
    EXPECT_TRUE(viewLog_->seen.empty()) << "the page got" << describe(viewLog_->seen);
    EXPECT_TRUE(hostLog_->seen.empty()) << "the browser control got" << describe(hostLog_->seen);
    EXPECT_TRUE(topLog_->seen.empty()) << "the toplevel got" << describe(topLog_->seen);
  }
}

TEST_F(MainWindow, EveryOtherButtonEventIsDispatchedToItsWindow) {
  const Aim cases[] = {
      {Aim::Page, GDK_BUTTON_PRESS, GDK_BUTTON_PRIMARY},
      {Aim::Page, GDK_BUTTON_RELEASE, GDK_BUTTON_PRIMARY},
      {Aim::Page, GDK_BUTTON_PRESS, GDK_BUTTON_MIDDLE},
      {Aim::Page, GDK_BUTTON_RELEASE, GDK_BUTTON_MIDDLE},
      // The browser control's own window is not inside the browser.
      {Aim::Browser, GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY},
      {Aim::Browser, GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY},
      // Outside the browser altogether: the header band's area of the toplevel.
      {Aim::Toplevel, GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY},
      {Aim::Toplevel, GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c));
    clearLogs();
    GdkWindow* target = c.target == Aim::Page ? viewWindow_ : c.target == Aim::Browser ? hostWindow_ : topWindow_;
    ButtonLog& log = c.target == Aim::Page ? *viewLog_ : c.target == Aim::Browser ? *hostLog_ : *topLog_;
    const auto at = c.target == Aim::Toplevel ? std::optional<GdkPoint>({100, 80}) : std::nullopt;  // header band
    putButton(target, c.type, c.button, at);
    drain();
    // GTK hands a toplevel's events on its own window to the window twice (window management
    // first, then the usual propagation), so count deliveries of this event, not signals.
    const SeenButton expected{c.type, c.button, target};
    EXPECT_FALSE(log.seen.empty()) << "it was not dispatched";
    for (const auto& seen : log.seen) EXPECT_EQ(seen, expected) << "got" << describe(log.seen);
  }
}

// Queues a key press and release for a toplevel, which GTK hands to its focus widget.
void putKey(GdkWindow* toplevel, guint keyval, GdkModifierType state) {
  GdkDisplay* display = gdk_window_get_display(toplevel);
  GdkKeymapKey* found = nullptr;
  gint count = 0;
  // Key bindings match the hardware key code, so it must be the one the server's keymap uses.
  const bool known = gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &found, &count);
  const std::unique_ptr<GdkKeymapKey[], platform::GFree> keys(found);
  ASSERT_TRUE(known) << "no key for keyval " << keyval;
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* e = gdk_event_new(type);
    e->key.window = GDK_WINDOW(g_object_ref(toplevel));
    e->key.time = eventTime();
    e->key.state = state;
    e->key.keyval = keyval;
    e->key.string = g_strdup("");
    e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    e->key.group = static_cast<guint8>(keys[0].group);
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gdk_display_put_event(display, e);
    gdk_event_free(e);
  }
}

// Counts the engine's context-menu requests (the views' "context-menu" signal), whoever answers them.
class ContextMenuRequests {
 public:
  ContextMenuRequests()
      : signal_(g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW)),
        hook_(g_signal_add_emission_hook(signal_, 0, &ContextMenuRequests::count, this, nullptr)) {}
  ~ContextMenuRequests() { g_signal_remove_emission_hook(signal_, hook_); }
  ContextMenuRequests(const ContextMenuRequests&) = delete;
  ContextMenuRequests& operator=(const ContextMenuRequests&) = delete;

  int seen = 0;

 private:
  static gboolean count(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
    ++static_cast<ContextMenuRequests*>(self)->seen;
    return TRUE;  // stay connected
  }
  guint signal_;
  gulong hook_;
};

// The menu on screen, if any: a menu in a popup window, or a popover inside a toplevel.
GtkWidget* shownMenu() {
  GtkWidget* shown = nullptr;
  const platform::GListPtr toplevels(gtk_window_list_toplevels());
  for (GList* l = toplevels.get(); l; l = l->next) {
    GtkWidget* top = GTK_WIDGET(l->data);
    if (!gtk_widget_get_mapped(top)) continue;
    gtk_container_forall(
        GTK_CONTAINER(top),
        +[](GtkWidget* child, gpointer found) {
          if ((GTK_IS_MENU(child) || GTK_IS_POPOVER(child)) && gtk_widget_get_mapped(child))
            *static_cast<GtkWidget**>(found) = child;
        },
        &shown);
  }
  return shown;
}

TEST_F(MainWindow, KeyboardMenuRequestsOnThePageOpenNoMenu) {
  // Keys go to the toplevel's window, never the page's, so the filter cannot see these; the
  // browser control turns the engine's menu down instead.
  struct Key {
    guint keyval;
    GdkModifierType state;
  } const keys[] = {{GDK_KEY_Menu, GdkModifierType(0)}, {GDK_KEY_F10, GDK_SHIFT_MASK}};
  ContextMenuRequests requests;
  gtk_widget_grab_focus(view_);
  for (const auto& k : keys) {
    SCOPED_TRACE(gdk_keyval_name(k.keyval));
    const int before = requests.seen;
    ASSERT_NO_FATAL_FAILURE(putKey(topWindow_, k.keyval, k.state));
    ASSERT_TRUE(waitUntil([&] { return requests.seen > before; })) << "the page never asked for its menu";
    drain();
    ASSERT_EQ(shownMenu(), nullptr) << "the engine's menu opened over the page";
  }
  // The same request with the menu allowed does show one: shownMenu() can see the engine's menu.
  browser_->setContextMenuEnabled(true);
  ASSERT_NO_FATAL_FAILURE(putKey(topWindow_, GDK_KEY_Menu, GdkModifierType(0)));
  ASSERT_TRUE(waitUntil([] { return shownMenu() != nullptr; })) << "no menu seen even with the menu allowed";
  // Close it: an open menu holds the pointer and keyboard grabs.
  GtkWidget* menu = shownMenu();
  if (GTK_IS_MENU(menu)) gtk_menu_popdown(GTK_MENU(menu));
  if (GTK_IS_POPOVER(menu)) gtk_popover_popdown(GTK_POPOVER(menu));
  EXPECT_TRUE(waitUntil([] { return shownMenu() == nullptr; }));
}

// A plain window elsewhere in the application: a box inside a box, each with a window of its own.
class OtherWindow {
 public:
  OtherWindow() {
    window_.set_default_size(200, 150);
    window_.add(outer_);
    outer_.add(inner_);
    outer_.set_border_width(20);
    inner_.set_size_request(100, 80);
    window_.show_all();
  }
  bool ready() { return inner_.get_mapped() && gdk_window_is_viewable(inner_.get_window()->gobj()); }
  GdkWindow* target() { return inner_.get_window()->gobj(); }
  GtkWidget* widget() { return GTK_WIDGET(inner_.gobj()); }

 private:
  Gtk::Window window_;
  Gtk::EventBox outer_, inner_;
};

// Puts a right press and release to the box and returns what its signals saw.
std::vector<SeenButton> rightClick(GdkWindow* target, ButtonLog& log) {
  log.seen.clear();
  putButton(target, GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY);
  putButton(target, GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY);
  drain();
  return log.seen;
}

TEST(OtherWindows, RightButtonReachesThemBeforeWhileAndAfterAMainWindowLives) {
  ui::EventHook& hook = ui::Application::current()->eventHook();
  OtherWindow other;
  ASSERT_TRUE(waitUntil([&] { return other.ready(); })) << "the plain window never appeared";
  ButtonLog log(other.widget());
  const std::vector<SeenButton> rightClickSeen{{GDK_BUTTON_PRESS, GDK_BUTTON_SECONDARY, other.target()},
                                               {GDK_BUTTON_RELEASE, GDK_BUTTON_SECONDARY, other.target()}};

  ASSERT_FALSE(hook.installed());
  EXPECT_EQ(rightClick(other.target(), log), rightClickSeen) << "before any main window";

  // Twice: the filter must come back for a main window opened after an earlier one closed.
  for (const char* round : {"the first main window", "a later main window"}) {
    SCOPED_TRACE(round);
    {
      auto frm = showMainWindow();
      ASSERT_TRUE(waitUntil([&] { return pageOnScreen(*frm); })) << "the page never appeared on screen";
      ASSERT_TRUE(hook.installed());
      EXPECT_EQ(rightClick(other.target(), log), rightClickSeen) << "while a main window lives";
      // The same input on the main window's page is dropped at this very moment.
      ButtonLog pageLog(pageOf(*frm));
      EXPECT_TRUE(rightClick(gtk_widget_get_window(pageOf(*frm)), pageLog).empty())
          << "the page got" << describe(pageLog.seen);
    }
    drain();
    EXPECT_FALSE(hook.installed());
    EXPECT_EQ(rightClick(other.target(), log), rightClickSeen) << "after the main window is gone";
  }
}

TEST(EventHook, InstalledExactlyWhileSomeMainWindowLives) {
  ui::EventHook& hook = ui::Application::current()->eventHook();
  ASSERT_FALSE(hook.installed()) << "a filter is in place before any main window exists";
  auto first = std::make_unique<windows::MainWindow>(app::product());
  EXPECT_TRUE(hook.installed());
  auto second = std::make_unique<windows::MainWindow>(app::product());
  first.reset();
  EXPECT_TRUE(hook.installed()) << "the second main window's filter went with the first window";
  second.reset();
  EXPECT_FALSE(hook.installed()) << "the filter outlived the last main window";
  drain();
}

// Real pointer input through the X server: GDK itself works out which window a click lands in.
class RealInput : public MainWindow {
 protected:
  // Every button event that passes the hook after the main window's filter, and its verdict.
  struct Passed {
    GdkEventType type;
    guint button;
    GdkWindow* window;
    bool handled;
  };

  void SetUp() override {
    MainWindow::SetUp();
    if (HasFatalFailure()) return;
    observer_ = ui::Application::current()->eventHook().install([this](GdkEvent* e, bool& handled) {
      if (e->type == GDK_BUTTON_PRESS || e->type == GDK_BUTTON_RELEASE)
        passed_.push_back({e->type, e->button.button, e->button.window, handled});
    });
    drain();
  }

  void TearDown() override {
    observer_ = {};
    MainWindow::TearDown();
  }

  // Clicks with the X server's test extension at the middle of the page.
  void click(int button) {
    int x = 0, y = 0;
    gdk_window_get_origin(viewWindow_, &x, &y);
    x += gdk_window_get_width(viewWindow_) / 2;
    y += gdk_window_get_height(viewWindow_) / 2;
    const std::string command =
        "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  bool passedBoth(guint button) {
    bool press = false, release = false;
    for (const auto& p : passed_) {
      press |= p.type == GDK_BUTTON_PRESS && p.button == button;
      release |= p.type == GDK_BUTTON_RELEASE && p.button == button;
    }
    return press && release;
  }

  ui::EventHook::Token observer_;
  std::vector<Passed> passed_;
};

TEST_F(RealInput, RightClickOnThePageNeverReachesItLeftClickDoes) {
  ASSERT_NO_FATAL_FAILURE(click(3));
  ASSERT_TRUE(waitUntil([&] { return passedBoth(GDK_BUTTON_SECONDARY); })) << "the right click never arrived";
  drain();
  for (const auto& p : passed_) {
    SCOPED_TRACE(std::string(typeName(p.type)) + " of button " + std::to_string(p.button));
    EXPECT_EQ(p.window, viewWindow_) << "GDK aimed the click at another window";
    EXPECT_TRUE(p.handled) << "the main window's filter let it through";
  }
  EXPECT_TRUE(viewLog_->seen.empty()) << "the page got" << describe(viewLog_->seen);

  passed_.clear();
  ASSERT_NO_FATAL_FAILURE(click(1));
  ASSERT_TRUE(waitUntil([&] { return viewLog_->seen.size() >= 2; })) << "the page got" << describe(viewLog_->seen);
  EXPECT_EQ(viewLog_->seen, (std::vector<SeenButton>{{GDK_BUTTON_PRESS, GDK_BUTTON_PRIMARY, viewWindow_},
                                                     {GDK_BUTTON_RELEASE, GDK_BUTTON_PRIMARY, viewWindow_}}));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as CTest does to discover them) needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  gdk_set_allowed_backends("x11");  // real input comes through xdotool, an X client
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    std::fprintf(stderr,
                 "FAILED: these tests need an X display, and DISPLAY=\"%s\" cannot be opened.\n"
                 "Start one first, e.g. `Xvfb :72 -screen 0 1280x800x24 -nolisten tcp & DISPLAY=:72 openbox "
                 "--sm-disable &`, or run them through scripts/test.sh.\n",
                 display ? display : "");
    return 1;
  }
  ui::Application application("example.shuolan.FilterTests");
  application.initialize();
  return RUN_ALL_TESTS();
}
