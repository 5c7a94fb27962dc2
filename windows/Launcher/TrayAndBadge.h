#pragma once
// The program on the desktop beside its windows: a status icon in the tray and the badge on its
// dock icon. The icon shows the program's title and the unread count in its tooltip, asks for
// attention (with a red dot) while the count is above 0 and offers "显示主窗口" and "退出"; the badge
// shows the count, the urgency and the downloads' progress. Desktops without a tray or such a dock
// show nothing of it.
#include <gio/gio.h>

#include <functional>
#include <string>

#include "platform/LauncherEntry.h"
#include "platform/StatusNotifierItem.h"
#include "windows/Base/MainWindowInterface.h"
#include "windows/Base/Product.h"

namespace windows {

class TrayAndBadge {
 public:
  struct Commands {
    std::function<void()> showWindow;  // "显示主窗口", and a click on the icon
    std::function<void()> quit;        // "退出"
    // An account's item: its window to the front.
    std::function<void(const std::string& id)> showAccount;
  };

  TrayAndBadge(GDBusConnection* bus, const Product& product, Commands commands);

  void show(const DesktopIndicators& indicators);

 private:
  std::vector<platform::DBusMenu::Item> menu(const std::vector<AccountIndicator>& accounts) const;

  std::string title_;
  Commands commands_;
  std::vector<AccountIndicator> accounts_;
  platform::StatusNotifierItem tray_;
  platform::LauncherEntry badge_;
};

}  // namespace windows
