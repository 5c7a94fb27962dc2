#pragma once
// The program on the desktop beside its windows: a status icon in the tray (the program's icon; its
// title and the unread count in the tooltip; asking for attention, with a red dot on the icon,
// while the count is above 0; the menu "显示主窗口" and "退出") and the badge on its dock icon (the count, urgency, the
// downloads' progress). Desktops without a tray or such a dock show nothing of it.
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
  };

  TrayAndBadge(GDBusConnection* bus, const Product& product, Commands commands);

  void show(const DesktopIndicators& indicators);

 private:
  std::string title_;
  platform::StatusNotifierItem tray_;
  platform::LauncherEntry badge_;
};

}  // namespace windows
