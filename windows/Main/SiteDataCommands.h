#pragma once
// The main window's commands for what the engine keeps, in its window menu: 清除缓存… (the login
// stays), 退出登录… (every site's cookies and data go, the start page comes back) and 代理设置….
#include <gio/gio.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "platform/GObjectPtr.h"
#include "skin/SkinFrame.h"
#include "ui/Component.h"
#include "web/settings/SiteData.h"

namespace web {
class WebBrowser;
class WebEngine;
}  // namespace web

namespace windows {

class SiteDataCommands : public ui::Component {
 public:
  // Adds the commands to the frame's window menu. `closeSiteWindows` closes the windows the site
  // opened, whose pages are logged out with the rest.
  SiteDataCommands(skin::SkinFrame& frame, Gtk::Window& window, web::WebBrowser& browser, web::WebEngine& engine,
                   std::string startUrl, std::function<void()> closeSiteWindows);
  ~SiteDataCommands() override;

 private:
  void clearCaches();
  void logOut();
  void chooseProxy();

  Gtk::Window& window_;
  web::WebBrowser& browser_;
  web::WebEngine& engine_;
  std::string startUrl_;
  std::function<void()> closeSiteWindows_;
  web::SiteData data_;
  platform::GObjectPtr<GCancellable> proxyApplied_;  // the reload after a proxy change waits on it
};

}  // namespace windows
