#include "windows/Main/MainWindow.h"

#include <glibmm/main.h>

#include "skin/StatusBar.h"
#include "skin/UrlLabel.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Picture.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "web/downloads/DownloadNotices.h"
#include "web/downloads/DownloadsBar.h"
#include "windows/Base/HeaderBand.h"
#include "windows/Base/KeptInventory.h"
#include "windows/Main/AccountWindows.h"
#include "windows/Main/BrowserInputFilter.h"
#include "windows/Main/SiteDataCommands.h"
#include "windows/Main/SiteWindow.h"
#include "windows/Main/WindowTools.h"

// The module's entry point: the launcher creates its main window through it.
extern "C" windows::MainWindowInterface* main_window_create(ui::Component* owner, const windows::Product* product) {
  return &owner->own<windows::MainWindow>(*product);
}

namespace windows {
namespace {

// The account's engine, else the application's; none without an application object (tests).
web::WebEngine* engineOf(const Product& product, web::WebEngine* account) {
  if (account) return account;
  auto* app = ui::Application::current();
  return app ? &web::WebEngine::of(*app, product.web) : nullptr;
}

ui::FormSettings formSettings() {
  ui::FormSettings s = BaseWindow::defaults();
  s.role = "TfrmMain";
  s.clientWidth = 789;
  s.clientHeight = 775;
  s.minWidth = 130;
  s.minHeight = 50;
  s.resizable = true;
  s.maximized = true;
  s.color = skin::kSkinGrey;
  return s;
}

skin::SkinFrameSettings skinSettings(const Product& product) {
  skin::SkinFrameSettings s;
  s.caption = product.caption;
  s.menuBarHeight = 29;  // with the 20-pixel title bar: the first 49 pixels
  s.buttonTop = 2;
  return s;
}

}  // namespace

MainWindow::MainWindow(const Product& product, AccountSeat seat)
    : BaseWindow("frmMain", formSettings(), product),
      seat_(std::move(seat)),
      engine_(engineOf(product, seat_.engine)),
      frame_(skin::addFrame(*this, "suiMDIForm1", skinSettings(product))),
      headerBand_(addHeaderBand(*this, {0, 49, 789, 79}, 4)),
      statusBar_(placeStatusBar()),
      browser_(placePageArea()),
      attention_(window(), engine_) {
  placeContactPanel();
  placeWindowCommands(*this);
  // The first account's window keeps the others'; theirs are its seats.
  if (!seat_.engine && engine_) {
    accounts_ = std::make_unique<AccountWindows>(this->product(), *this, *engine_);
    seat_.addCommands = [this](skin::SkinFrame& frame, Gtk::Window& window) { accounts_->addCommands(frame, window); };
    seat_.close = [this](ui::CloseAction& action) { accounts_->close(web::kFirstAccount, action); };
    seat_.name = accounts_->list().find(web::kFirstAccount)->name;
  }
  showAccountName(seat_.name);
  // The window menu's tools, in their order above 关闭.
  addFindCommand(frame_, browser_);
  addSiteDataCommands();
  if (seat_.addCommands) seat_.addCommands(frame_, window());
  addProgramCommands(frame_, window(), this->product());
  keepRightButtonFromPage(*this, browser_);
  placeDownloadsBar();
  // The page loads while the window is hidden, already at the size it will be shown at.
  layOutBeforeShowing();
  browser_.navigate(product.startUrl);
}

skin::StatusBar& MainWindow::placeStatusBar() {
  return place<skin::StatusBar>(client(), {0, 756, 789, 19}, ui::Align::Bottom, -1, "suiStatusBar1",
                                std::vector<int>{180, 200, 150, 50}, skin::kSkinGrey);
}

void MainWindow::addSiteDataCommands() {
  if (!engine_) return;  // no engine of the program's own to clear
  own<SiteDataCommands>(frame_, window(), browser_, *engine_, product().startUrl, [this] {
    for (auto& siteWindow : siteWindows_) siteWindow->close();
  });
}

web::WebBrowser& MainWindow::placePageArea() {
  // The watermark lies beneath the browser, which covers it.
  place<ui::Picture>(client(), {0, 128, 789, 628}, ui::Align::Client, -1, "Image1", product().pictures.background);
  auto& browser = place<web::WebBrowser>(client(), {0, 128, 789, 628}, ui::Align::Client, 1, "WebBrowser1", engine_);
  // Neither the mouse nor the keyboard (Menu key, Shift+F10) opens the engine's menu in this window.
  browser.setContextMenuEnabled(false);
  browser.openWindow = [this](web::WebBrowser& opener) { return openSiteWindow(opener); };
  // The main window stays the vendor's: a page elsewhere says where it is and leads home.
  browser.showWhereOffSite();
  browser.onFullScreen = [this](bool fullScreen) { showPageFullScreen(fullScreen); };
  browser.onTitleChanged = [this](const std::string& title) { attention_.titleChanged(title); };
  return browser;
}

void MainWindow::placeDownloadsBar() {
  if (!engine_) return;
  // Every download of the account, wherever it came from: a window of the site may close before its download ends.
  auto& bar = own<web::DownloadsBar>(engine_->downloads(), product().web.pageColours);
  browser_.addBandBelowPage(bar.widget());
}

void MainWindow::showPageFullScreen(bool fullScreen) {
  for (Gtk::Widget* band : {&frame_.titleBar(), &frame_.menuBand(), &headerBand_.widget(), &statusBar_.widget()})
    band->set_visible(!fullScreen);
}

void MainWindow::placeContactPanel() {
  auto& contact = place<ui::Panel>(headerBand_.layout(), {500, 1, 288, 77}, ui::Align::Right, 0, "Panel2",
                                   ui::Rect{500, 1, 288, 77}, ui::clWindow);
  place<ui::Label>(
      contact.layout(), {0, 30, 192, 19}, ui::Align::None, -1, "Label2", product().phoneCaption(),
      ui::FontSpec{.family = "MS Sans Serif", .pixels = 19, .bold = true, .italic = true, .color = ui::clTeal},
      ui::Justify::Right);
  place<skin::UrlLabel>(
      contact.layout(), {65, 55, 112, 17}, ui::Align::None, -1, "suiURLLabel1", product().siteHost, product().siteHost,
      ui::FontSpec{.family = "Tahoma", .pixels = 14, .underline = true, .color = ui::clBlue}, ui::clRed);
}

web::WebBrowser* MainWindow::openSiteWindow(web::WebBrowser& opener) {
  auto siteWindow = std::make_unique<SiteWindow>(product(), opener, window(), seat_.name, [this] {
    // Freed from the main loop: the close may come from inside the window's own handlers.
    if (!siteWindowRelease_.connected())
      siteWindowRelease_ = Glib::signal_idle().connect([this] {
        releaseClosedSiteWindows();
        return false;
      });
  });
  siteWindows_.push_back(std::move(siteWindow));
  return &siteWindows_.back()->browser();
}

void MainWindow::releaseClosedSiteWindows() {
  std::erase_if(siteWindows_, [](const std::unique_ptr<SiteWindow>& window) { return !window->visible(); });
}

MainWindow::~MainWindow() {
  // The other accounts' windows go first, then the site's windows, before the browser they were
  // opened from.
  accounts_.reset();
  siteWindowRelease_.disconnect();
  siteWindows_.clear();
  destroyComponents();
}

void MainWindow::takeOver() {
  bringToFront();
  if (accounts_) accounts_->reopen();
}

void MainWindow::present() {
  if (accounts_)
    accounts_->presentLatest();
  else
    bringToFront();
}

void MainWindow::showAccount(const std::string& id) {
  if (accounts_)
    accounts_->open(id);
  else
    bringToFront();
}

sigc::signal<void(const DesktopIndicators&)>& MainWindow::signalIndicators() {
  return accounts_ ? accounts_->signalIndicators() : attention_.signalChanged();
}

void MainWindow::showAccountName(const std::string& name) {
  seat_.name = name;
  const std::string& caption = product().caption;
  const std::string shown = web::shownAccountName(name);
  frame_.setCaption(shown.empty() ? caption : caption + " - " + shown);
  window().set_title(shown.empty() ? product().title : caption + " - " + shown);
}

void MainWindow::reopenStartPage() {
  browser_.navigate(product().startUrl);
}

void MainWindow::requestClose() {
  if (accounts_) {
    accounts_->exit();
    return;
  }
  bringToFront();
  close();
}

void MainWindow::onCloseRequest(ui::CloseAction& action) {
  if (seat_.close)
    seat_.close(action);
  else
    askToExit(action);
}

void MainWindow::askToExit(ui::CloseAction& action, std::optional<std::string> downloads) {
  // One question at a time: the tray's menu can ask again while it is open.
  if (asking_) {
    action = ui::CloseAction::None;
    return;
  }
  auto* app = ui::Application::current();  // the running downloads stand beneath the question
  if (!downloads) downloads = engine_ ? web::runningDownloadsNote(engine_->downloads().running()) : "";
  asking_ = true;
  const int answer =
      ui::messageBox(&window(), "确实要退出系统吗？", "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION, *downloads);
  asking_ = false;
  if (answer == ui::IDNO) {
    action = ui::CloseAction::None;
    return;
  }
  if (app) app->terminate();
}

}  // namespace windows
