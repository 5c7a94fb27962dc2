// The window for a page of the vendor's site that a page opened (TfrmPopup), made from the main
// window's browser without an application object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LoopSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"
#include "ui/Application.h"
#include "windows/Main/FrmPopup.h"

namespace {

class PopupWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ui::Application::current(), nullptr);
    main = std::make_unique<windows::TfrmMain>(app::product());
    opener = &main->component<web::WebBrowser>("WebBrowser1");
    popup = std::make_unique<windows::TfrmPopup>(app::product(), *opener, main->window(), [this] { ++closed; });
  }
  void TearDown() override {
    popup.reset();
    main.reset();
  }

  std::unique_ptr<windows::TfrmMain> main;
  web::WebBrowser* opener = nullptr;
  std::unique_ptr<windows::TfrmPopup> popup;
  int closed = 0;
};

TEST_F(PopupWindow, SharesItsOpenersEngineAndSettings) {
  WebKitWebView* view = popup->browser().view();
  EXPECT_EQ(webkit_web_view_get_context(view), webkit_web_view_get_context(opener->view()));
  EXPECT_EQ(webkit_web_view_get_settings(view), webkit_web_view_get_settings(opener->view()));
  // Its own pages' windows open as the opener's do.
  EXPECT_TRUE(static_cast<bool>(popup->browser().openWindow));
}

TEST_F(PopupWindow, CaptionCarriesThePagesTitleAndClosingAsksNothing) {
  webkit_web_view_load_html(popup->browser().view(), "<title>打印预览</title><p>preview</p>", "about:blank");
  auto& frame = popup->component<skin::SkinFrame>("suiForm1");
  ASSERT_TRUE(
      testsupport::runUntil([&] { return frame.caption() != app::product().caption; }, std::chrono::seconds(30)))
      << frame.caption();
  EXPECT_EQ(frame.caption(), app::product().caption + " - 打印预览");
  EXPECT_EQ(popup->window().get_title(), "打印预览");

  popup->show();
  popup->close();  // a message box here would wait for an answer, and the test with it
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(popup->visible());
}

}  // namespace
