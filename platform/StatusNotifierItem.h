#pragma once
// A status icon in the desktop's tray through StatusNotifierItem (org.kde.StatusNotifierItem), the
// protocol of the trays of KDE, Cinnamon, Xfce, MATE and Deepin and of GNOME's AppIndicator
// extension, with its menu over com.canonical.dbusmenu. The item registers with the session's
// StatusNotifierWatcher whenever one comes onto the bus (again after a tray restarts); where there
// is none there is no icon, and nothing fails.
#include <gdkmm/pixbuf.h>
#include <gio/gio.h>
#include <sigc++/connection.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DBusInterface.h"
#include "platform/DBusMenu.h"
#include "platform/GLibPtr.h"
#include "platform/GObjectPtr.h"

namespace platform {

// A picture as the protocol carries it: a(iiay), each pixel ARGB in network byte order.
GVariant* statusIconPixmaps(const Glib::RefPtr<Gdk::Pixbuf>& picture);

// Whether the session has a tray (a StatusNotifierWatcher) that shows status icons now.
bool trayPresent(GDBusConnection* bus);

class StatusNotifierItem {
 public:
  struct Settings {
    std::string id;        // the application's id
    std::string title;     // the application's name
    std::string iconName;  // the icon in the desktop's icon theme
    // The same picture, for hosts where the theme has no icon of that name.
    Glib::RefPtr<Gdk::Pixbuf> icon;
    // What the icon shows while it asks for attention (none: hosts show the icon itself).
    Glib::RefPtr<Gdk::Pixbuf> attentionIcon;
    std::function<void()> activate;  // a click on the icon
    std::vector<DBusMenu::Item> menu;
  };

  StatusNotifierItem(GDBusConnection* bus, Settings settings);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // What the icon's tooltip says: a heading and a line beneath it (may be empty).
  void setToolTip(const std::string& heading, const std::string& text);
  // The icon's menu from now on.
  void setMenu(std::vector<DBusMenu::Item> menu) { menu_.setItems(std::move(menu)); }
  // Whether the icon asks for attention (the tray shows it and may mark it) or only stands there.
  void setNeedsAttention(bool needsAttention);

 private:
  static void onWatcherAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner, gpointer self);
  static void onRegistered(GObject* bus, GAsyncResult* result, gpointer self);
  void answer(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* property(const std::string& name) const;

  GDBusConnection* bus_;
  Settings settings_;
  GVariantPtr pixmaps_, attentionPixmaps_;
  std::string toolTipHeading_, toolTipText_;
  bool needsAttention_ = false;
  DBusMenu menu_;
  DBusInterface interface_;
  guint watch_ = 0;
  GObjectPtr<GCancellable> cancel_;  // the registration's call, when the item goes first
};

}  // namespace platform
