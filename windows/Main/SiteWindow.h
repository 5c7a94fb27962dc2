#pragma once
// A window the vendor's site opens for itself (a print preview, an export, a login or payment
// window): a browser on the main window's engine, related to its opener's page, under the skin's
// title bar with the caption and the page's title. It keeps right-button input from its page as the
// main window does, closes without a question (also when its page calls window.close()) and goes
// with the main window.
#include <gtkmm/window.h>

#include <functional>

#include "skin/SkinFrame.h"
#include "windows/Base/BaseWindow.h"

namespace web {
class WebBrowser;
}

namespace windows {

class SiteWindow : public BaseWindow {
 public:
  // Size when the page names none.
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  // `centreOn` is the window the new one is centred on; `account` the name of the account whose
  // page opened it ("" none), shown in its titles; `closed` runs once the window has closed (its
  // owner frees it later, outside the window's own handlers).
  SiteWindow(const Product& product, web::WebBrowser& opener, Gtk::Window& centreOn, std::string account,
             std::function<void()> closed);
  ~SiteWindow() override;

  web::WebBrowser& browser() { return browser_; }

 protected:
  void onCloseRequest(ui::CloseAction& action) override;

 private:
  // The page is ready: the window appears at the size the page asked for, centred on its opener's.
  void appear(int askedWidth, int askedHeight);
  void showTitle(const std::string& pageTitle);
  // The running downloads of its page, in a strip below the page.
  void placeDownloadsBar();
  // Ctrl+W closes the window, as a browser's tab; the main window leaves the key to its page.
  bool onKeyPress(GdkEventKey* event);

  skin::SkinFrame& frame_;
  web::WebBrowser& browser_;
  Gtk::Window& centreOn_;
  std::string account_;
  std::function<void()> closed_;
};

}  // namespace windows
