// The window for a page of the vendor's site that a page opened (SiteWindow), made from the main
// window's browser without an application object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LoopSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"
#include "ui/Application.h"
#include "windows/Main/SiteWindow.h"

namespace {

// The fixture has the same name as the window class, so the class has to be written
// windows::SiteWindow throughout these tests.
class SiteWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The windows are to work with no application object, so one left over in the process would
    // make the tests prove something else.
    ASSERT_EQ(ui::Application::current(), nullptr);
    main = std::make_unique<windows::MainWindow>(app::product());
    // Points into main, so it is good only as long as main lives.
    opener = &main->component<web::WebBrowser>("WebBrowser1");
    siteWindow =
        std::make_unique<windows::SiteWindow>(app::product(), *opener, main->window(), "", [this] { ++closed; });
  }
  // The popup goes first: it was built from the opener's browser and the main window, which both
  // belong to main.
  void TearDown() override {
    siteWindow.reset();
    main.reset();
  }

  std::unique_ptr<windows::MainWindow> main;
  web::WebBrowser* opener = nullptr;
  std::unique_ptr<windows::SiteWindow> siteWindow;
  // Raised by the callback given to siteWindow, so it counts how often the window reported its
  // closing.
  int closed = 0;
};

TEST_F(SiteWindow, SharesItsOpenersEngineAndSettings) {
  WebKitWebView* view = siteWindow->browser().view();
  // Compares the pointers: both views must use the very same context and settings objects, not
  // equal copies.
  EXPECT_EQ(webkit_web_view_get_context(view), webkit_web_view_get_context(opener->view()));
  EXPECT_EQ(webkit_web_view_get_settings(view), webkit_web_view_get_settings(opener->view()));
  // Its own pages' windows open as the opener's do.
  EXPECT_TRUE(static_cast<bool>(siteWindow->browser().openWindow));
}

TEST_F(SiteWindow, CaptionCarriesThePagesTitleAndClosingAsksNothing) {
  webkit_web_view_load_html(siteWindow->browser().view(), "<title>打印预览</title><p>preview</p>", "about:blank");
  auto& frame = siteWindow->component<skin::SkinFrame>("suiForm1");
  // The title comes from the page while the loop runs, so wait until the caption is no longer the
  // product's alone. The window was made with an empty name, so no name stands between product and
  // title.
  ASSERT_TRUE(
      testsupport::runUntil([&] { return frame.caption() != app::product().caption; }, std::chrono::seconds(30)))
      << frame.caption();
  EXPECT_EQ(frame.caption(), app::product().caption + " - 打印预览");
  EXPECT_EQ(siteWindow->window().get_title(), "打印预览");

  siteWindow->show();
  siteWindow->close();  // a message box here would wait for an answer, and the test with it
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(siteWindow->visible());
}

TEST_F(SiteWindow, AnAccountsWindowSaysWhoseItIsWithTheNameBounded) {
  // The name has 21 characters and the shown form has 20: the first 19 and the ellipsis. Each of
  // them takes several bytes in UTF-8, so the bound has to count characters, not bytes.
  const std::string name = "一二三四五六七八九十一二三四五六七八九十多";  // one character more than is shown
  const std::string shown = "一二三四五六七八九十一二三四五六七八九…";
  windows::SiteWindow account(app::product(), *opener, main->window(), name, [] {});
  auto& frame = account.component<skin::SkinFrame>("suiForm1");
  // The frame's caption goes from the general to the particular: product, account, then page
  // title. The window's own title checked at the end turns this round, with the page first and no
  // product.
  const std::string caption = app::product().caption + " - " + shown;
  EXPECT_EQ(frame.caption(), caption) << "before the page has a title";
  webkit_web_view_load_html(account.browser().view(), "<title>打印预览</title>", "about:blank");
  ASSERT_TRUE(testsupport::runUntil([&] { return frame.caption() != caption; }, std::chrono::seconds(30)));
  EXPECT_EQ(frame.caption(), caption + " - 打印预览");
  EXPECT_EQ(account.window().get_title(), "打印预览 - " + shown);
}

// A page of the site that stops answering stops its opener too: they share one web process. The
// popup's 重新加载 ends that process, and the main page must come back rather than stay dead.
TEST_F(SiteWindow, EndingTheSharedProcessFromThePopupBringsBothPagesBack) {
  // Names under .invalid never resolve. That is enough here: the test looks for the start of a
  // load of the right address, not for its success.
  constexpr const char* kMainPage = "http://main.invalid/";
  constexpr const char* kPopupPage = "http://popup.invalid/";
  WebKitWebView* mainView = opener->view();
  WebKitWebView* popupView = siteWindow->browser().view();
  std::vector<std::string> mainLoads, popupLoads;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. It can
  // capture nothing, so the list to fill comes in as the signal's user data.
  auto record = +[](WebKitWebView* view, WebKitLoadEvent event, gpointer loads) {
    if (event == WEBKIT_LOAD_STARTED)
      static_cast<std::vector<std::string>*>(loads)->push_back(webkit_web_view_get_uri(view));
  };
  webkit_web_view_load_html(mainView, "<p>main</p>", kMainPage);
  webkit_web_view_load_html(popupView, "<p>popup</p>", kPopupPage);
  // Both first loads must be over before the handlers are connected, or they would be recorded as
  // if the pages had come back. Not loading is also true of a view that has yet to begin, hence
  // the check of the popup's address.
  ASSERT_TRUE(testsupport::runUntil(
      [&] {
        return !webkit_web_view_is_loading(mainView) && !webkit_web_view_is_loading(popupView) &&
               webkit_web_view_get_uri(popupView) == std::string(kPopupPage);
      },
      std::chrono::seconds(30)));
  const gulong mainHandler = g_signal_connect(mainView, "load-changed", G_CALLBACK(record), &mainLoads);
  const gulong popupHandler = g_signal_connect(popupView, "load-changed", G_CALLBACK(record), &popupLoads);

  // Called on the popup only; the main page's return has to follow from the loss of the process
  // they share.
  siteWindow->browser().restartPage();
  const bool back = testsupport::runUntil(
      [&] {
        auto has = [](const std::vector<std::string>& loads, const char* page) {
          return std::find(loads.begin(), loads.end(), page) != loads.end();
        };
        // Either page may start first, so the lists are searched and the wait ends only when both
        // have their own address.
        return has(mainLoads, kMainPage) && has(popupLoads, kPopupPage);
      },
      std::chrono::seconds(10));
  // The handlers write into local vectors, while the views live on until TearDown. They are
  // disconnected before the result is checked, whether or not the pages came back.
  g_signal_handler_disconnect(mainView, mainHandler);
  g_signal_handler_disconnect(popupView, popupHandler);
  EXPECT_TRUE(back) << "main loads: " << testing::PrintToString(mainLoads)
                    << ", popup loads: " << testing::PrintToString(popupLoads);
}

}  // namespace
