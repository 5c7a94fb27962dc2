// The main window (MainWindow), created on its own without an application object.
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include <memory>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"
#include "ui/Application.h"

namespace ui {
// Builds the main window afresh for each test and checks its components, texts, layout and close
// question on a real display. The fixture makes the window hidden; tests that need it on screen
// call show and then run the loop until a condition holds, because the window manager answers
// later. The close tests start a timer before they ask to close, and that timer presses the button
// while the question is open. PrintTo lies in the namespace of Rect so that GoogleTest finds it by
// argument-dependent lookup and prints a failed rectangle as, say, {0,20,800,29}.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.width << "," << r.height << "}";
}
}  // namespace ui

namespace {

using namespace testsupport;

class MainWindow : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here skips the test body, but TearDown still runs; main is then null and
    // reset does nothing.
    ASSERT_EQ(ui::Application::current(), nullptr);
    main = std::make_unique<windows::MainWindow>(app::product());
  }
  void TearDown() override { main.reset(); }

  template <class T>
  T& get(const char* name) {
    return main->component<T>(name);
  }

  std::unique_ptr<windows::MainWindow> main;
};

TEST_F(MainWindow, StartsLoadingTheStartPageAtOnceAndCanReopenIt) {
  auto& browser = get<web::WebBrowser>("WebBrowser1");
  EXPECT_EQ(browser.address(), app::product().startUrl);
  browser.navigate("http://127.0.0.1:9/elsewhere");
  // Without this check the last expectation would also pass if navigate had changed nothing. No
  // loop is run in between, so the address has to change with the call itself and not when a page
  // has loaded.
  ASSERT_NE(browser.address(), app::product().startUrl);
  main->reopenStartPage();
  EXPECT_EQ(browser.address(), app::product().startUrl);
}

TEST_F(MainWindow, HasEveryComponentByNameAndKind) {
  const std::vector<std::pair<const char*, const char*>> expected{{"suiMDIForm1", "SkinFrame"},
                                                                  {"Panel1", "Panel"},
                                                                  {"Image2", "Picture"},
                                                                  {"Label1", "Label"},
                                                                  {"Panel2", "Panel"},
                                                                  {"Label2", "Label"},
                                                                  {"suiURLLabel1", "UrlLabel"},
                                                                  {"suiStatusBar1", "StatusBar"},
                                                                  {"Image1", "Picture"},
                                                                  {"WebBrowser1", "WebBrowser"},
                                                                  {"WindsowActionList", "ActionList"}};
  for (const auto& [name, kind] : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kindOf(main->findComponent(name)), kind);
  }
}

TEST_F(MainWindow, ShowsItsCaptionsAndTheVendorsContacts) {
  EXPECT_EQ(get<skin::SkinFrame>("suiMDIForm1").caption(), app::product().caption);
  // The layout test below expects the menu band at this same height.
  EXPECT_EQ(get<skin::SkinFrame>("suiMDIForm1").settings().menuBarHeight, 29);
  EXPECT_EQ(get<ui::Label>("Label1").text(), app::product().title);
  EXPECT_EQ(get<ui::Label>("Label2").text(), "电话：" + app::product().supportPhone);
  EXPECT_EQ(get<skin::UrlLabel>("suiURLLabel1").caption(), app::product().siteHost);
  EXPECT_EQ(get<skin::UrlLabel>("suiURLLabel1").target(), app::product().siteHost);
}

TEST_F(MainWindow, AnAccountsNameFollowsTheCaptionBoundedAndCanGoAgain) {
  auto& frame = get<skin::SkinFrame>("suiMDIForm1");
  const std::string caption = app::product().caption;
  main->showAccountName("门店A");
  EXPECT_EQ(frame.caption(), caption + " - 门店A");
  EXPECT_EQ(main->window().get_title(), caption + " - 门店A");
  // The limit is 20 characters, counted as characters and not as UTF-8 bytes: of these 21 the
  // first 19 stay and the ellipsis takes the twentieth place.
  main->showAccountName("一二三四五六七八九十一二三四五六七八九十多");  // one character more than is shown
  EXPECT_EQ(frame.caption(), caption + " - 一二三四五六七八九十一二三四五六七八九…");
  main->showAccountName("");
  EXPECT_EQ(frame.caption(), caption);
  // Without a name the window's title returns to the product's title, while the frame goes back to
  // the caption.
  EXPECT_EQ(main->window().get_title(), app::product().title);
}

TEST_F(MainWindow, StatusBarHasFourEmptyPanels) {
  const auto& bar = get<skin::StatusBar>("suiStatusBar1");
  ASSERT_EQ(bar.panelCount(), 4u);
  for (std::size_t i = 0; i < bar.panelCount(); ++i) EXPECT_EQ(bar.panelText(i), "") << "panel " << i;
}

TEST_F(MainWindow, IsAResizableWindowThatOpensMaximised) {
  EXPECT_EQ(main->window().get_role(), "TfrmMain");
  EXPECT_TRUE(main->window().get_resizable());
  EXPECT_FALSE(main->window().get_decorated());

  main->show();
  // Maximising is up to the window manager and may come after show has returned, so the state is
  // polled; get_window gives null until the window is realized.
  EXPECT_TRUE(runUntil([&] {
    auto gdk = main->window().get_window();
    return gdk && (gdk->get_state() & Gdk::WINDOW_STATE_MAXIMIZED);
  })) << "the window manager never maximised the main window";
}

// Shown on screen, the bands take the top and bottom of the window and the browser (over the
// watermark) takes the rest; the contact panel keeps to the header band's right edge.
TEST_F(MainWindow, LaysOutItsBandsAroundTheBrowser) {
  main->show();
  auto& client = main->client();
  auto& skin = get<skin::SkinFrame>("suiMDIForm1");
  auto& browser = get<web::WebBrowser>("WebBrowser1").widget();
  // The bands take 20 + 29 + 79 + 19 = 147 pixels of the height. The wait covers both the place
  // the layout gives the browser and the browser's own allocation; a width of 1 is what GTK
  // reports before a first layout.
  ASSERT_TRUE(runUntil([&] {
    const ui::Rect r = client.boundsOf(browser);
    return client.get_allocated_width() > 1 && r.width == client.get_allocated_width() &&
           r.height + 147 == client.get_allocated_height() && browser.get_allocated_height() == r.height;
  }));
  // Read after the wait, so the expected rectangles follow whatever size the window manager chose.
  // The browser starts at 20 + 29 + 79 = 128.
  const int w = client.get_allocated_width(), h = client.get_allocated_height();
  EXPECT_EQ(client.boundsOf(skin.titleBar()), (ui::Rect{0, 0, w, 20}));
  EXPECT_EQ(client.boundsOf(skin.menuBand()), (ui::Rect{0, 20, w, 29}));
  EXPECT_EQ(client.boundsOf(get<ui::Panel>("Panel1").widget()), (ui::Rect{0, 49, w, 79}));
  EXPECT_EQ(client.boundsOf(get<skin::StatusBar>("suiStatusBar1").widget()), (ui::Rect{0, h - 19, w, 19}));
  EXPECT_EQ(client.boundsOf(get<ui::Picture>("Image1").widget()), (ui::Rect{0, 128, w, h - 147}));
  EXPECT_EQ(client.boundsOf(browser), (ui::Rect{0, 128, w, h - 147}));
  auto& header = get<ui::Panel>("Panel1").layout();
  // Bounds inside the header are relative to Panel1. One pixel stays free at each edge, so the
  // height is 79 - 2 = 77; with w = 1000, Panel2 runs from 711 to 999.
  EXPECT_EQ(header.boundsOf(get<ui::Picture>("Image2").widget()), (ui::Rect{1, 1, 105, 77}));
  EXPECT_EQ(header.boundsOf(get<ui::Panel>("Panel2").widget()), (ui::Rect{w - 1 - 288, 1, 288, 77}));
}

// The page loads while the window is hidden: it is laid out at the size it will be shown at (the
// monitor's work area, since it opens maximised), so showing it lays nothing out again and the
// page's first frame is painted at its final size.
TEST_F(MainWindow, IsLaidOutHiddenAtTheSizeItIsShownAt) {
  auto& browser = get<web::WebBrowser>("WebBrowser1").widget();
  Gdk::Rectangle area;
  auto display = Gdk::Display::get_default();
  // A display may have no primary monitor; the first one then serves.
  auto monitor = display->get_primary_monitor() ? display->get_primary_monitor() : display->get_monitor(0);
  monitor->get_workarea(area);
  ASSERT_FALSE(main->visible());
  EXPECT_EQ(main->window().get_allocated_width(), area.get_width());
  EXPECT_EQ(main->window().get_allocated_height(), area.get_height());
  EXPECT_EQ(browser.get_allocated_width(), area.get_width());
  EXPECT_EQ(browser.get_allocated_height(), area.get_height() - 147);

  // Stays empty when showing brings no new layout, and the loop at the end then has nothing to
  // check; a further layout at the same size is allowed too.
  std::vector<std::pair<int, int>> sizes;
  browser.signal_size_allocate().connect(
      [&](Gtk::Allocation& a) { sizes.emplace_back(a.get_width(), a.get_height()); });
  // GTK lays out before it paints: once a frame of the maximised window is drawn, any layout the
  // maximising brought has happened.
  bool drawnMaximised = false;
  main->window().signal_draw().connect([&](const Cairo::RefPtr<Cairo::Context>&) {
    auto gdk = main->window().get_window();
    drawnMaximised = drawnMaximised || (gdk && (gdk->get_state() & Gdk::WINDOW_STATE_MAXIMIZED));
    return false;
  });
  main->show();
  ASSERT_TRUE(runUntil([&] { return drawnMaximised; })) << "the maximised window was never drawn";
  for (const auto& [w, h] : sizes) {
    EXPECT_EQ(w, area.get_width());
    EXPECT_EQ(h, area.get_height() - 147);
  }
}

// Answers the close question with the button labelled `press` once it is asked.
sigc::connection answerCloseQuestion(const std::string& press, bool& asked) {
  // Returning true keeps the timer going every 20 ms until the box is on screen; returning false
  // ends it, so the question is answered once.
  return Glib::signal_timeout().connect(
      [press, &asked] {
        const auto boxes = toplevelsOf<Gtk::MessageDialog>();
        if (boxes.empty() || !boxes.front()->get_mapped()) return true;
        auto& box = *boxes.front();
        // Stays false when the title or the text differs, though the button is still pressed so
        // that the dialog ends.
        asked = box.get_title() == "提示" && box.property_text().get_value() == "确实要退出系统吗？";
        for (auto* button : buttonsOf(box))
          if (button->get_label() == press) {
            button->clicked();
            return false;
          }
        ADD_FAILURE() << "no button " << press;
        // Ends the question as closing the box would; otherwise the test would be left waiting on
        // an open dialog.
        box.response(Gtk::RESPONSE_DELETE_EVENT);
        return false;
      },
      20);
}

TEST_F(MainWindow, AnsweringNoToTheCloseQuestionKeepsItOpen) {
  main->show();
  bool asked = false;
  auto answer = answerCloseQuestion("否(_N)", asked);
  main->window().close();  // the window manager's close request
  // The flag is set in the same callback as the click, so once the loop sees it, No has been
  // pressed.
  ASSERT_TRUE(runUntil([&] { return asked; }));
  answer.disconnect();
  EXPECT_TRUE(main->visible());
}

TEST_F(MainWindow, AnsweringYesToTheCloseQuestionClosesIt) {
  main->show();
  bool asked = false;
  auto answer = answerCloseQuestion("是(_Y)", asked);
  // Has to return with the question already answered, since asked is checked next with no loop run
  // in between. The timer must therefore be connected before this call.
  main->close();
  answer.disconnect();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(main->visible());
}

}  // namespace
