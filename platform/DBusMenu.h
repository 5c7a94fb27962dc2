#pragma once
// A menu of plain items exported over com.canonical.dbusmenu, the protocol through which the hosts
// of status icons read and show an icon's menu; hosts read it again when its items change. A chosen item's action runs
// from the main loop once the host's call has been answered, so an action may run a modal dialog; an item chosen again
// before its action ran runs once.
#include <gio/gio.h>
#include <sigc++/connection.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/DBusInterface.h"

namespace platform {

class DBusMenu {
 public:
  struct Item {
    std::string label;
    std::function<void()> activate;
  };

  DBusMenu(GDBusConnection* bus, std::string path, std::vector<Item> items);
  ~DBusMenu();
  DBusMenu(const DBusMenu&) = delete;
  DBusMenu& operator=(const DBusMenu&) = delete;

  const std::string& path() const { return interface_.path(); }
  // New items; the hosts are told when their labels differ from the old ones.
  void setItems(std::vector<Item> items);

 private:
  void answer(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
  GVariant* property(const std::string& name) const;
  // The layout of the root (id 0, the items as its children) or of one item (ids 1...).
  GVariant* layout(int id, int depth, const std::vector<std::string>& wanted) const;
  GVariant* properties(int id, const std::vector<std::string>& wanted) const;
  bool known(int id) const { return id >= 0 && id <= static_cast<int>(items_.size()); }
  // Runs an item's action from the main loop.
  void activateLater(int id);

  std::vector<Item> items_;
  guint32 revision_ = 1;
  std::vector<int> chosen_;
  sigc::connection runChosen_;
  DBusInterface interface_;
};

}  // namespace platform
