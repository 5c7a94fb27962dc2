#pragma once
// A window the vendor's site opens for itself (a print preview, an export, a login or payment
// window): a browser on the main window's engine, related to its opener's page, under the skin's
// title bar with the caption and the page's title. It keeps right-button input from its page as the
// main window does, closes without a question (also when its page calls window.close()) and goes
// with the main window.
#include <webkit2/webkit2.h>

#include <functional>

#include "skin/SkinFrame.h"
#include "windows/Root/FrmRoot.h"

namespace web {
class WebBrowser;
}

namespace windows {

class TfrmPopup : public TfrmRoot {
 public:
  // Size when the page names none.
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  // `centreOn` is the window the new one is centred on; `closed` runs once the window has closed
  // (its owner frees it later, outside the window's own handlers).
  TfrmPopup(const Product& product, web::WebBrowser& opener, Gtk::Window& centreOn, std::function<void()> closed);
  ~TfrmPopup() override;

  web::WebBrowser& browser() { return webBrowser1_; }

 protected:
  void FormClose(ui::CloseAction& action) override;

 private:
  static void onReadyToShow(WebKitWebView* view, gpointer self);
  static void onPageClose(WebKitWebView* view, gpointer self);
  static void onTitle(WebKitWebView* view, GParamSpec*, gpointer self);
  void filterInput(GdkEvent* message, bool& handled);

  skin::SkinFrame& suiForm1_;
  web::WebBrowser& webBrowser1_;
  Gtk::Window& centreOn_;
  std::function<void()> closed_;
};

}  // namespace windows
