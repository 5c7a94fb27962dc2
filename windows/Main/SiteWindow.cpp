#include "windows/Main/SiteWindow.h"

#include <algorithm>

#include "platform/DisplayText.h"
#include "ui/Application.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "web/downloads/DownloadsBar.h"
#include "web/settings/AccountList.h"
#include "windows/Main/BrowserInputFilter.h"
#include "windows/Main/WindowTools.h"

namespace windows {
namespace {

ui::FormSettings formSettings() {
  ui::FormSettings s = BaseWindow::defaults();
  s.role = "TfrmPopup";
  s.clientWidth = SiteWindow::kDefaultWidth;
  s.clientHeight = SiteWindow::kDefaultHeight;
  s.minWidth = 130;
  s.minHeight = 50;
  s.resizable = true;
  return s;
}

skin::SkinFrameSettings skinSettings(const Product& product) {
  skin::SkinFrameSettings s;
  s.caption = product.caption;
  return s;
}

}  // namespace

SiteWindow::SiteWindow(const Product& product, web::WebBrowser& opener, Gtk::Window& centreOn, std::string account,
                       std::function<void()> closed)
    : BaseWindow("frmPopup", formSettings(), product),
      frame_(skin::addFrame(*this, "suiForm1", skinSettings(product))),
      browser_(place<web::WebBrowser>(client(), {0, 20, kDefaultWidth, kDefaultHeight - 20}, ui::Align::Client, 0,
                                      "WebBrowser1", opener)),
      centreOn_(centreOn),
      account_(web::shownAccountName(account)),
      closed_(std::move(closed)) {
  browser_.setContextMenuEnabled(false);
  // A window of the site can be led elsewhere like the main window, and a page of another site
  // can open one: the same band says where its page is.
  browser_.showWhereOffSite();
  browser_.onReadyToShow = [this](int width, int height) { appear(width, height); };
  browser_.onCloseRequest = [this] { close(); };
  browser_.onTitleChanged = [this](const std::string& title) { showTitle(title); };
  browser_.onFullScreen = [this](bool fullScreen) { frame_.titleBar().set_visible(!fullScreen); };
  showTitle("");
  addFindCommand(frame_, browser_);
  keepRightButtonFromPage(*this, browser_);
  placeDownloadsBar();
  // Before the page: the key is the window's, whatever the page does with keys.
  window().signal_key_press_event().connect(sigc::mem_fun(*this, &SiteWindow::onKeyPress), false);
}

void SiteWindow::placeDownloadsBar() {
  auto* app = ui::Application::current();
  if (!app) return;  // no engine of the program's own (tests)
  // The downloads of this window's page; the main window shows them all.
  auto& bar = own<web::DownloadsBar>(web::WebEngine::of(*app, product().web).downloads(), product().web.pageColours,
                                     browser_.view());
  browser_.addBandBelowPage(bar.widget());
}

SiteWindow::~SiteWindow() {
  destroyComponents();
}

void SiteWindow::appear(int askedWidth, int askedHeight) {
  // The size the page asked for (window.open's features), else the default; centred on the main window.
  const int width = askedWidth > 0 ? std::max(askedWidth, settings().minWidth) : kDefaultWidth;
  const int height = askedHeight > 0 ? std::max(askedHeight, settings().minHeight) : kDefaultHeight;
  window().set_transient_for(centreOn_);
  window().resize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  centreOn_.get_position(x, y);
  centreOn_.get_size(w, h);
  window().move(x + (w - width) / 2, y + (h - height) / 2);
  bringToFront();
}

void SiteWindow::showTitle(const std::string& pageTitle) {
  // Text from the page: no control characters or direction overrides reach the desktop.
  const std::string title = platform::plainTitle(pageTitle.c_str());
  // The account whose page opened the window says so: "朔岚微信软件 - 门店A - 打印预览", "打印预览 - 门店A".
  const std::string caption = account_.empty() ? product().caption : product().caption + " - " + account_;
  frame_.setCaption(title.empty() ? caption : caption + " - " + title);
  const std::string desktopTitle = title.empty() ? product().title : title;
  window().set_title(account_.empty() ? desktopTitle : desktopTitle + " - " + account_);
}

bool SiteWindow::onKeyPress(GdkEventKey* event) {
  constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
  if ((event->state & kModifiers) != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_w) return false;
  close();
  return true;
}

void SiteWindow::onCloseRequest(ui::CloseAction& action) {
  action = ui::CloseAction::Hide;
  if (closed_) closed_();
}

}  // namespace windows
