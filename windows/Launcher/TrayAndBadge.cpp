/*
 * Carries the program's state to the desktop as a tray icon with tooltip, menu and attention
 * state, and as a badge on the dock icon. The constructor gives the tray its icon, a second one
 * with the dot, and a plain two-item menu. After that, show passes on each new set of indicators.
 * It keeps a copy of the last account list, so that the menu is replaced only when that list
 * differs.
 */
#include "windows/Launcher/TrayAndBadge.h"

#include <gdkmm/general.h>

#include <algorithm>
#include <numbers>

#include "platform/Resources.h"

namespace windows {
namespace {

// The icon with a red dot in its upper right corner: something is waiting.
Glib::RefPtr<Gdk::Pixbuf> withWaitingDot(const Glib::RefPtr<Gdk::Pixbuf>& icon) {
  const int width = icon->get_width(), height = icon->get_height();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  Gdk::Cairo::set_source_pixbuf(cr, icon, 0, 0);
  cr->paint();
  // For a 32 x 32 icon the radius is 7.04 and the centre (23.96, 8.04), which leaves one pixel to
  // the top and right edges for the white outline.
  const double radius = std::min(width, height) * 0.22;
  cr->arc(width - radius - 1, radius + 1, radius, 0, 2 * std::numbers::pi);
  cr->set_source_rgb(0.86, 0.11, 0.11);
  // Keeps the circle's path, which the stroke below needs for the outline.
  cr->fill_preserve();
  cr->set_source_rgb(1, 1, 1);
  cr->set_line_width(1);
  cr->stroke();
  return Gdk::Pixbuf::create(surface, 0, 0, width, height);
}

platform::StatusNotifierItem::Settings traySettings(const Product& product, const TrayAndBadge::Commands& commands) {
  // The application id names the installed icon and desktop entry.
  const std::string& id = product.web.programName;
  const Glib::RefPtr<Gdk::Pixbuf> icon = platform::resources::png(product.pictures.icon);
  return {.id = id,
          .title = product.title,
          .iconName = id,
          .icon = icon,
          .attentionIcon = withWaitingDot(icon),
          .activate = commands.showWindow,
          .menu = {{"显示主窗口", commands.showWindow}, {"退出", commands.quit}}};
}

// The tooltip's line for an unread count; empty at 0.
std::string unreadText(int unread) {
  return unread > 0 ? std::to_string(unread) + " 条未读消息" : "";
}

}  // namespace

// The tray's settings read commands_, not the moved-from parameter, so commands_ must stay
// declared before tray_.
TrayAndBadge::TrayAndBadge(GDBusConnection* bus, const Product& product, Commands commands)
    : title_(product.title),
      commands_(std::move(commands)),
      tray_(bus, traySettings(product, commands_)),
      badge_(bus, product.web.programName) {}

std::vector<platform::DBusMenu::Item> TrayAndBadge::menu(const std::vector<AccountIndicator>& accounts) const {
  // The open accounts first, each with its count ("门店A (3)"), while more than one is open.
  std::vector<platform::DBusMenu::Item> items;
  for (const auto& account : accounts)
    items.push_back({account.unread > 0 ? account.label + " (" + std::to_string(account.unread) + ")" : account.label,
                     [show = commands_.showAccount, id = account.id] {
                       if (show) show(id);
                     }});
  items.push_back({"显示主窗口", commands_.showWindow});
  items.push_back({"退出", commands_.quit});
  return items;
}

void TrayAndBadge::show(const DesktopIndicators& indicators) {
  // The comparison covers labels and unread counts too, so a new message in one of several
  // accounts rebuilds the menu. accounts_ starts empty: while one account is open, the
  // constructor's menu stays.
  if (indicators.accounts != accounts_) {
    accounts_ = indicators.accounts;
    tray_.setMenu(menu(accounts_));
  }
  tray_.setToolTip(title_, unreadText(indicators.unread));
  tray_.setNeedsAttention(indicators.unread > 0);
  badge_.show({.count = indicators.unread, .urgent = indicators.urgent, .progress = indicators.progress});
}

}  // namespace windows
