#pragma once
// The main window: the header band, the embedded browser showing the start page, the status bar,
// and the question before the program ends. What the site counts as unread it tells the desktop
// (AttentionWatch). Each of the program's accounts has one: the first account's is the one the
// launcher hands over to, and it keeps the other accounts' windows (AccountWindows).
#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
class WebEngine;
}  // namespace web

namespace windows {

class AccountWindows;
class SiteWindow;

// Whose window a main window is. The default is the program's first account: the application's
// engine, the window that keeps the others' (AccountWindows).
struct AccountSeat {
  std::string name;                  // shown after the caption in the window's titles; "" none
  web::WebEngine* engine = nullptr;  // the account's engine; nullptr: the application's
  // Adds the account commands to the window menu (before the program's own commands).
  std::function<void(skin::SkinFrame& frame, Gtk::Window& window)> addCommands;
  // Decides what closing the window does; without it, the exit question.
  std::function<void(ui::CloseAction& action)> close;
};

class MainWindow : public BaseWindow, public MainWindowInterface {
 public:
  explicit MainWindow(const Product& product, AccountSeat seat = {});
  ~MainWindow() override;

  // The first account's window comes maximised to the front; the accounts whose windows were open
  // when the program last ended open after it.
  void takeOver() override;
  // The program's exit question, from the window the user works in.
  void requestClose() override;
  void present() override;
  void showAccount(const std::string& id) override;
  // The program's indicators: all the accounts' together.
  sigc::signal<void(const DesktopIndicators&)>& signalIndicators() override;
  // This window's own (its account's).
  AttentionWatch& attention() { return attention_; }

  // Navigates the browser to the start page again.
  void reopenStartPage();
  // The account's name after the caption, in the title bar and the desktop's window title.
  void showAccountName(const std::string& name);
  // The exit question: No keeps the window open (action None), Yes ends the program.
  // `downloads` names the running downloads beneath it (by default the window's engine's).
  void askToExit(ui::CloseAction& action, std::optional<std::string> downloads = std::nullopt);
  web::WebEngine* engine() const { return engine_; }
  web::WebBrowser& browser() { return browser_; }
  // The other accounts' windows, kept by the first account's window; nullptr in the others'.
  AccountWindows* accounts() const { return accounts_.get(); }

 protected:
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

  AccountSeat seat_;
  web::WebEngine* const engine_;
  skin::SkinFrame& frame_;
  ui::Panel& headerBand_;
  skin::StatusBar& statusBar_;
  web::WebBrowser& browser_;
  AttentionWatch attention_;
  bool asking_ = false;  // the exit question is open
  std::vector<std::unique_ptr<SiteWindow>> siteWindows_;
  sigc::connection siteWindowRelease_;
  std::unique_ptr<AccountWindows> accounts_;
};

}  // namespace windows
