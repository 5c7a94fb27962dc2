/*
 * Runs a window that a page opened, driven by signals of its WebKit view. The constructor builds
 * the form and connects the signals; ready-to-show then sizes, places and shows it, and title
 * changes rename it. A close, from the page or the user, ends in FormClose(), which hides the form
 * and tells the owner through a callback.
 */
#include "windows/Main/FrmPopup.h"

#include <algorithm>

#include "platform/DisplayText.h"
#include "ui/Application.h"
#include "ui/ApplicationEvents.h"
#include "web/WebBrowser.h"
#include "windows/Main/BrowserInputFilter.h"

namespace windows {
namespace {

ui::FormSettings formSettings() {
  ui::FormSettings s = TfrmRoot::defaults();
  s.role = "TfrmPopup";
  s.clientWidth = TfrmPopup::kDefaultWidth;
  s.clientHeight = TfrmPopup::kDefaultHeight;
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

// The browser starts below the top 20 pixels, so at the default size it gets 800 by 580.
TfrmPopup::TfrmPopup(const Product& product, web::WebBrowser& opener, Gtk::Window& centreOn,
                     std::function<void()> closed)
    : TfrmRoot("frmPopup", formSettings(), product),
      suiForm1_(skin::addFrame(*this, "suiForm1", skinSettings(product))),
      webBrowser1_(place<web::WebBrowser>(client(), {0, 20, kDefaultWidth, kDefaultHeight - 20}, ui::Align::Client, 0,
                                          "WebBrowser1", opener)),
      centreOn_(centreOn),
      closed_(std::move(closed)) {
  webBrowser1_.setContextMenuEnabled(false);
  WebKitWebView* view = webBrowser1_.view();
  // The page's wishes for the window are read in this handler because WebKit has its window
  // properties ready only by then, not at construction.
  g_signal_connect(view, "ready-to-show", G_CALLBACK(onReadyToShow), this);
  g_signal_connect(view, "close", G_CALLBACK(onPageClose), this);
  g_signal_connect(view, "notify::title", G_CALLBACK(onTitle), this);
  if (ui::Application::current())
    own<ui::ApplicationEvents>("ApplicationEvents1",
                               [this](GdkEvent* message, bool& handled) { filterInput(message, handled); });
}

TfrmPopup::~TfrmPopup() {
  // The handlers hold this as their data, so they go first, while the browser and its view still
  // exist.
  g_signal_handlers_disconnect_by_data(webBrowser1_.view(), this);
  destroyComponents();
}

void TfrmPopup::onReadyToShow(WebKitWebView* view, gpointer self) {
  auto* form = static_cast<TfrmPopup*>(self);
  // The size the page asked for (window.open's features), else the default; centred on the main window.
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  // A missing size is 0 and takes the default, a small one is raised to the form's minimum: 100 by
  // 0 becomes 130 by 600.
  const int width = asked.width > 0 ? std::max(asked.width, form->settings().minWidth) : kDefaultWidth;
  const int height = asked.height > 0 ? std::max(asked.height, form->settings().minHeight) : kDefaultHeight;
  Gtk::Window& window = form->window();
  window.set_transient_for(form->centreOn_);
  window.resize(width, height);
  int x = 0, y = 0, w = 0, h = 0;
  form->centreOn_.get_position(x, y);
  form->centreOn_.get_size(w, h);
  // Half the difference in size goes on each side: over a window at 100, 50 of 1000 by 800, a
  // popup of 800 by 600 lands at 200, 150. A popup larger than that window gets a negative offset
  // and stays centred.
  window.move(x + (w - width) / 2, y + (h - height) / 2);
  form->bringToFront();
}

void TfrmPopup::onPageClose(WebKitWebView*, gpointer self) {
  static_cast<TfrmPopup*>(self)->close();
}

void TfrmPopup::onTitle(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* form = static_cast<TfrmPopup*>(self);
  const std::string text = platform::plainTitle(webkit_web_view_get_title(view));
  const char* title = text.c_str();
  const std::string caption = form->product().caption;
  // An empty title leaves the caption alone, without the dash, and gives the window the product's
  // title.
  form->suiForm1_.setCaption(title && *title ? caption + " - " + title : caption);
  form->window().set_title(title && *title ? title : form->product().title);
}

void TfrmPopup::filterInput(GdkEvent* message, bool& handled) {
  if (!webBrowser1_.widget().get_realized()) return;
  if (auto verdict = filterVerdict(isDescendant(message->any.window, webBrowser1_.nativeWindow()), inputKind(*message)))
    handled = *verdict;
}

// The caller can act on Hide only after this returns, so closed_ must not free the form at once;
// TfrmMain queues an idle call that drops the popups no longer visible.
void TfrmPopup::FormClose(ui::CloseAction& action) {
  action = ui::CloseAction::Hide;
  if (closed_) closed_();
}

}  // namespace windows
