#pragma once
// The dialogs of the window menu's account commands: the name of a new or renamed account (新建账号
// 窗口…, 重命名…), and 账号管理…, the accounts with what can be done to each. Every control has a
// mnemonic and a name a screen reader reads.
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>

#include "web/settings/AccountList.h"

namespace windows {

class AccountNameDialog : public Gtk::Dialog {
 public:
  // `problemWith` names what is wrong with a name, "" when it can be taken.
  AccountNameDialog(Gtk::Window& parent, const std::string& title, const std::string& name,
                    std::function<std::string(const std::string&)> problemWith);
  // Runs the dialog until 确定 with a name that can be taken, or a cancel (nullopt).
  std::optional<std::string> ask();

 private:
  std::function<std::string(const std::string&)> problemWith_;
  Gtk::Label label_{"账号名称(_N)：", true};
  Gtk::Entry name_;
  Gtk::Label problem_;
};

// What 账号管理… lets the user do to the account chosen in its list.
struct AccountActions {
  std::function<void(const std::string& id)> open;
  std::function<void(const std::string& id)> rename;  // asks the name itself
  std::function<void(const std::string& id)> remove;  // asks first
  std::function<bool(const std::string& id)> isOpen;
};

class AccountManagerDialog : public Gtk::Dialog {
 public:
  // `list` gives the accounts as they are now; the dialog shows them again after each action.
  AccountManagerDialog(Gtk::Window& parent, std::function<const web::AccountList&()> list, AccountActions actions);

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<Glib::ustring> id, name, state;
    Columns() { add(id), add(name), add(state); }
  };
  void refill(const std::string& select);
  std::string chosen();
  void followChoice();
  void act(const std::function<void(const std::string&)>& action);
  void openChosen();

  std::function<const web::AccountList&()> list_;
  AccountActions actions_;
  Columns columns_;
  Glib::RefPtr<Gtk::ListStore> store_;
  Gtk::TreeView view_;
  Gtk::ScrolledWindow scroll_;
  Gtk::Button open_{"打开(_O)", true}, rename_{"重命名(_R)…", true}, remove_{"删除(_D)…", true};
};

}  // namespace windows
