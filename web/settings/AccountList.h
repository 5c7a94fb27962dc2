#pragma once
// The program's accounts (多开): each shop or public account the user works in has a window, a login
// and site data of its own. The first account is the program's own (its data in the program's
// folders, its window the one the launcher hands over to); the others, made by the user, keep
// theirs under accounts/<id>/, where the id is one the program made (never the user's name). The
// list is kept in the program's settings file; a damaged entry is mended or left out, never used
// as a path.
#include <glib.h>

#include <optional>
#include <string>
#include <vector>

namespace web {

struct Account {
  std::string id;     // kFirstAccount, or a folder name the program made ("a1", "a2", ...)
  std::string name;   // the user's name for it; the first account's may be empty
  bool open = false;  // its window was open when the program last ran (the first always opens)
  bool operator==(const Account&) const = default;
};

// The program's own account: its data in the program's folders.
inline constexpr const char* kFirstAccount = "main";
// The longest name the user can give, in characters.
inline constexpr long kMaxAccountName = 64;
// What an account name is shown as where it reaches the screen (titles, the tray's menu), in characters.
inline constexpr long kShownAccountName = 20;

// Whether `id` is one of the ids the program makes for the accounts after the first.
bool isAccountFolderId(const std::string& id);
// `name` as kept: one line of plain text (control characters and direction overrides removed, as
// in titles), spaces at both ends dropped, cut to kMaxAccountName characters.
std::string cleanAccountName(const std::string& name);
// `name` for a title or a menu: cut to kShownAccountName characters with "…".
std::string shownAccountName(const std::string& name);

class AccountList {
 public:
  // The first account alone, unnamed.
  AccountList();

  // The first account, then the others in the order they were made.
  const std::vector<Account>& accounts() const { return accounts_; }
  const Account* find(const std::string& id) const;
  // What the user sees for an account: its name, or "默认账号" for the unnamed first one.
  std::string label(const std::string& id) const;

  // Why `name` (cleaned) cannot name an account (other than `except`), in the user's words; "" when it can.
  std::string problemWith(const std::string& name, const std::string& except = {}) const;
  // A new account under a name that passed problemWith; returns its new id, never one used before.
  std::string add(const std::string& name);
  void rename(const std::string& id, const std::string& name);
  // Removes an account other than the first; its folders are the caller's to delete.
  void remove(const std::string& id);
  void setOpen(const std::string& id, bool open);

  // Reads the list from the settings file's groups; entries that make no sense are mended or left
  // out, each named in `problems` (for the log).
  void load(GKeyFile* keys, std::vector<std::string>& problems);
  void save(GKeyFile* keys) const;

  bool operator==(const AccountList&) const = default;

 private:
  std::vector<Account> accounts_;
  unsigned long next_ = 1;  // the number of the next id made
};

}  // namespace web
