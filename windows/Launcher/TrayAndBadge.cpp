#include "windows/Launcher/TrayAndBadge.h"

#include "platform/Resources.h"

namespace windows {
namespace {

platform::StatusNotifierItem::Settings traySettings(const Product& product, TrayAndBadge::Commands commands) {
  // The application id names the installed icon and desktop entry.
  const std::string& id = product.web.programName;
  return {.id = id,
          .title = product.title,
          .iconName = id,
          .icon = platform::resources::png(product.pictures.icon),
          .activate = commands.showWindow,
          .menu = {{"显示主窗口", commands.showWindow}, {"退出", commands.quit}}};
}

}  // namespace

std::string unreadText(int unread) {
  return unread > 0 ? std::to_string(unread) + " 条未读消息" : "";
}

TrayAndBadge::TrayAndBadge(GDBusConnection* bus, const Product& product, Commands commands)
    : title_(product.title),
      tray_(bus, traySettings(product, std::move(commands))),
      badge_(bus, product.web.programName) {}

void TrayAndBadge::show(const DesktopIndicators& indicators) {
  tray_.setToolTip(title_, unreadText(indicators.unread));
  tray_.setNeedsAttention(indicators.unread > 0);
  badge_.show({.count = indicators.unread, .urgent = indicators.urgent, .progress = indicators.progress});
}

}  // namespace windows
