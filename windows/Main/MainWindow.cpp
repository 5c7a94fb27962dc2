#include "windows/Main/MainWindow.h"

#include <glibmm/main.h>

#include "skin/StatusBar.h"
#include "skin/UrlLabel.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/MessageBox.h"
#include "ui/Picture.h"
#include "web/DownloadNotices.h"
#include "web/DownloadsBar.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "windows/Base/HeaderBand.h"
#include "windows/Base/KeptInventory.h"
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

// The engine of the application's browsers; none without an application object (tests).
const web::WebEngine* engineOf(const Product& product) {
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

MainWindow::MainWindow(const Product& product)
    : BaseWindow("frmMain", formSettings(), product),
      frame_(skin::addFrame(*this, "suiMDIForm1", skinSettings(product))),
      headerBand_(addHeaderBand(*this, {0, 49, 789, 79}, 4)),
      statusBar_(placeStatusBar()),
      browser_(placePageArea()),
      attention_(window(), engineOf(product)) {
  placeContactPanel();
  placeWindowCommands(*this);
  // The window menu's tools, in their order above 关闭.
  addFindCommand(frame_, browser_);
  addSiteDataCommands();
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
  auto* app = ui::Application::current();
  if (!app) return;  // no engine of the program's own to clear
  own<SiteDataCommands>(frame_, window(), browser_, web::WebEngine::of(*app, product().web), product().startUrl,
                        [this] {
                          for (auto& siteWindow : siteWindows_) siteWindow->close();
                        });
}

web::WebBrowser& MainWindow::placePageArea() {
  // The watermark lies beneath the browser, which covers it.
  place<ui::Picture>(client(), {0, 128, 789, 628}, ui::Align::Client, -1, "Image1", product().pictures.background);
  auto& browser =
      place<web::WebBrowser>(client(), {0, 128, 789, 628}, ui::Align::Client, 1, "WebBrowser1", engineOf(product()));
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
  const web::WebEngine* engine = engineOf(product());
  if (!engine) return;
  // Every download, wherever it came from: a window of the site may close before its download ends.
  auto& bar = own<web::DownloadsBar>(engine->downloads(), product().web.pageColours);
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
  auto siteWindow = std::make_unique<SiteWindow>(product(), opener, window(), [this] {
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
  // The site's windows go with the main window, before the browser they were opened from.
  siteWindowRelease_.disconnect();
  siteWindows_.clear();
  destroyComponents();
}

void MainWindow::reopenStartPage() {
  browser_.navigate(product().startUrl);
}

void MainWindow::requestClose() {
  bringToFront();
  close();
}

void MainWindow::onCloseRequest(ui::CloseAction& action) {
  // One question at a time: the tray's menu can ask again while it is open.
  if (asking_) {
    action = ui::CloseAction::None;
    return;
  }
  auto* app = ui::Application::current();  // the running downloads stand beneath the question
  const web::WebEngine* engine = engineOf(product());
  const std::string downloads = engine ? web::runningDownloadsNote(engine->downloads().running()) : "";
  asking_ = true;
  const int answer =
      ui::messageBox(&window(), "确实要退出系统吗？", "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION, downloads);
  asking_ = false;
  if (answer == ui::IDNO) {
    action = ui::CloseAction::None;
    return;
  }
  if (app) app->terminate();
}

}  // namespace windows
