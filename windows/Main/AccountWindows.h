#pragma once
// The program's accounts side by side (多开): the first account's window keeps the windows of the
// others, each a main window of its own on an engine of its own (its own cookies, storage, caches,
// permissions, zoom and proxy under accounts/<id>/). The window menus' 新建账号窗口… and 账号管理…
// make, open, rename and remove accounts; the accounts open when the program ended open again
// after the hand-over. Closing a window other than the last open one closes only that account (the
// first account's window hides, with its page); the last asks the program's exit question.
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skin/SkinFrame.h"
#include "ui/Form.h"
#include "web/settings/AccountList.h"
#include "windows/Base/MainWindowInterface.h"
#include "windows/Base/Product.h"

namespace web {
class ClientSettings;
class SiteData;
class WebEngine;
}  // namespace web

namespace windows {

class MainWindow;

class AccountWindows {
 public:
  AccountWindows(const Product& product, MainWindow& first, web::WebEngine& firstEngine);
  ~AccountWindows();
  AccountWindows(const AccountWindows&) = delete;
  AccountWindows& operator=(const AccountWindows&) = delete;

  const web::AccountList& list() const;
  // 新建账号窗口… and 账号管理… in a window's menu.
  void addCommands(skin::SkinFrame& frame, Gtk::Window& window);
  // Opens the windows of the accounts that were open when the program last ended.
  void reopen();

  // Makes an account under a name that passed the list's problemWith and opens its window; its id.
  std::string create(const std::string& name);
  // Shows the account's window (made anew, on the start page, when it had none) at the front.
  void open(const std::string& id);
  void rename(const std::string& id, const std::string& name);
  // Removes an account other than the first: its window closes, its data goes and its folders are
  // deleted; nothing else is touched.
  void remove(const std::string& id);
  // What closing the account's window does (see above).
  void close(const std::string& id, ui::CloseAction& action);
  // The program's exit question, from the window the user works in.
  void exit();
  // Brings the open account's window the user worked in last to the front, also one hidden in the tray.
  void presentLatest();

  // The account's window while it is open; nullptr otherwise.
  MainWindow* window(const std::string& id) const;
  bool isOpen(const std::string& id) const { return window(id) != nullptr; }
  // All open accounts' indicators together.
  sigc::signal<void(const DesktopIndicators&)>& signalIndicators() { return indicatorsChanged_; }

 private:
  struct Seat;
  class DialogRunning;
  class OutOfSight;
  Seat* seat(const std::string& id) const;
  std::vector<MainWindow*> openWindows() const;
  std::string downloadsNote() const;
  void newAccount(Gtk::Window& parent);
  void manage(Gtk::Window& parent);
  void askToRename(Gtk::Window& parent, const std::string& id);
  void askToRemove(Gtk::Window& parent, const std::string& id);
  void setOpen(const std::string& id, bool open);
  // Follows which account's window the user works in.
  sigc::connection followFocus(MainWindow& window, const std::string& id);
  // Whether closing the window hides it in the tray: the user's choice, where a tray is present.
  bool closesToTray() const;
  // Frees the seats whose windows closed, from the main loop (not inside the windows' handlers).
  void releaseLater();
  void updateIndicators();

  const Product& product_;
  MainWindow& first_;
  web::ClientSettings& settings_;
  bool firstOpen_ = true;
  std::vector<std::unique_ptr<Seat>> seats_;
  sigc::connection release_;
  std::multiset<const Gtk::Window*> dialogParents_;  // the windows the accounts' dialogs stand over
  DesktopIndicators shown_;
  sigc::signal<void(const DesktopIndicators&)> indicatorsChanged_;
  sigc::connection firstIndicators_, firstFocus_;
  std::string lastActive_ = web::kFirstAccount;
  std::unique_ptr<OutOfSight> firstOutOfSight_;
};

}  // namespace windows
