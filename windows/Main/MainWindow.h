#pragma once
// The main window: the header band, the embedded browser showing the start page, the status bar,
// and the question before the program ends. What the site counts as unread it tells the desktop
// (AttentionWatch).
#include <sigc++/connection.h>

#include <memory>
#include <vector>

#include "skin/SkinFrame.h"
#include "ui/Panel.h"
#include "windows/Base/BaseWindow.h"
#include "windows/Base/MainWindowInterface.h"
#include "windows/Main/AttentionWatch.h"

namespace skin {
class StatusBar;
}

namespace web {
class WebBrowser;
}

namespace windows {

class SiteWindow;

class MainWindow : public BaseWindow, public MainWindowInterface {
 public:
  explicit MainWindow(const Product& product);
  ~MainWindow() override;

  void takeOver() override { bringToFront(); }
  void requestClose() override;
  sigc::signal<void(const DesktopIndicators&)>& signalIndicators() override { return attention_.signalChanged(); }

  // Navigates the browser to the start page again.
  void reopenStartPage();

 protected:
  // The exit question: No keeps the window open, Yes ends the program.
  void onCloseRequest(ui::CloseAction& action) override;

 private:
  void placeContactPanel();
  skin::StatusBar& placeStatusBar();
  // 清除缓存…, 退出登录… and 代理设置… in the window menu.
  void addSiteDataCommands();
  web::WebBrowser& placePageArea();
  // The running downloads, in a strip below the page (the status bar stays empty).
  void placeDownloadsBar();
  // A page that fills the screen takes the room of the window's bands (title bar, menu band,
  // header band, status bar), which come back when it gives the screen back.
  void showPageFullScreen(bool fullScreen);
  // The window for a page of the site that the page opened; freed once it has closed.
  web::WebBrowser* openSiteWindow(web::WebBrowser& opener);
  void releaseClosedSiteWindows();

  skin::SkinFrame& frame_;
  ui::Panel& headerBand_;
  skin::StatusBar& statusBar_;
  web::WebBrowser& browser_;
  AttentionWatch attention_;
  bool asking_ = false;  // the exit question is open
  std::vector<std::unique_ptr<SiteWindow>> siteWindows_;
  sigc::connection siteWindowRelease_;
};

}  // namespace windows
