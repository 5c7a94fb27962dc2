#pragma once
// What the launcher needs of the window it hands over to. The main window lives in a module of its
// own (with the web engine), loaded when a mode is chosen; this interface and the module's entry
// point are all the launcher and the program's entry see of it.
#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/Component.h"
#include "windows/Base/Product.h"

namespace windows {

// One open account's part of the indicators, while more than one is open.
struct AccountIndicator {
  std::string id;
  std::string label;  // its name as shown (bounded)
  int unread = 0;
  bool operator==(const AccountIndicator&) const = default;
};

// What the main window shows of itself outside it, on the dock and in the tray.
struct DesktopIndicators {
  int unread = 0;                          // what the site counts as unread (every account's together)
  bool urgent = false;                     // the window asks for attention
  std::optional<double> progress;          // the running downloads together, 0..1
  std::vector<AccountIndicator> accounts;  // the open accounts, when more than one is
  bool operator==(const DesktopIndicators&) const = default;
};

class MainWindowInterface {
 public:
  // Shows the window, maximised, and raises it to the top of the window order.
  virtual void takeOver() = 0;
  // Asks the window to close as its close button does (the exit question), with the window at the
  // front, where the question stands.
  virtual void requestClose() = 0;
  // Brings the window the user worked in last to the front, also one hidden in the tray.
  virtual void present() = 0;
  // Brings an open account's window to the front (its id from the indicators).
  virtual void showAccount(const std::string& id) = 0;
  // Emitted whenever the indicators change.
  virtual sigc::signal<void(const DesktopIndicators&)>& signalIndicators() = 0;

 protected:
  ~MainWindowInterface() = default;  // owned and freed as a component of its owner
};

// Makes a main window owned by `owner`, hidden, already loading its start page.
using MainWindowFactory = std::function<MainWindowInterface&(ui::Component& owner, const Product& product)>;

}  // namespace windows

// The module's entry point: a main window owned by `owner`.
extern "C" windows::MainWindowInterface* main_window_create(ui::Component* owner, const windows::Product* product);
