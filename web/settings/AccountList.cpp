/*
 * Keeps the list of accounts in memory and carries it to and from the groups of a key file. The
 * first account is in the list from construction on and cannot be removed; the others get ids from
 * the counter next_, which add and load keep above every id in use. Names pass through
 * cleanAccountName on their way in, whether from the user or from the file. load starts afresh and
 * reports what it mends or leaves out instead of failing.
 */
#include "web/settings/AccountList.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/DisplayText.h"
#include "platform/GLibPtr.h"

namespace web {
namespace {

constexpr const char* kListGroup = "accounts";
constexpr const char* kGroupPrefix = "account ";  // one group per account: "account a1"

// The number of an id the program made ("a12" -> 12).
unsigned long numberOf(const std::string& id) {
  unsigned long n = 0;
  // Skips the letter. Where no digit follows, n stays 0.
  std::from_chars(id.data() + 1, id.data() + id.size(), n);
  return n;
}

// The first `chars` characters of valid UTF-8 text.
std::string firstCharacters(const std::string& text, long chars) {
  if (g_utf8_strlen(text.c_str(), -1) <= chars) return text;
  // Counts characters, not bytes, so the cut never splits a multi-byte one.
  const gchar* end = g_utf8_offset_to_pointer(text.c_str(), chars);
  return std::string(text.c_str(), end);
}

}  // namespace

bool isAccountFolderId(const std::string& id) {
  // "a" and 1 to 9 digits without a leading zero: the program's own, safe as a folder name anywhere.
  if (id.size() < 2 || id.size() > 10 || id[0] != 'a' || id[1] == '0') return false;
  return std::all_of(id.begin() + 1, id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string cleanAccountName(const std::string& name) {
  return firstCharacters(platform::plainTitle(name.c_str()), kMaxAccountName);
}

std::string shownAccountName(const std::string& name) {
  if (g_utf8_strlen(name.c_str(), -1) <= kShownAccountName) return name;
  // 19 characters and the "…" make the 20 allowed.
  return firstCharacters(name, kShownAccountName - 1) + "…";
}

AccountList::AccountList() : accounts_{{kFirstAccount, "", true}} {}

// The pointer leads into accounts_ and holds until the list next changes.
const Account* AccountList::find(const std::string& id) const {
  const auto it = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.id == id; });
  return it == accounts_.end() ? nullptr : &*it;
}

std::string AccountList::label(const std::string& id) const {
  const Account* account = find(id);
  if (!account) return {};
  return account->name.empty() ? "默认账号" : account->name;
}

// Compares with the labels, so the name shown for an unnamed first account counts as taken too.
// `except` lets an account keep its own name.
std::string AccountList::problemWith(const std::string& name, const std::string& except) const {
  const std::string clean = cleanAccountName(name);
  if (clean.empty()) return "请输入账号的名称。";
  for (const auto& account : accounts_)
    if (account.id != except && label(account.id) == clean)
      return "已经有名为“" + shownAccountName(clean) + "”的账号。";
  return {};
}

std::string AccountList::add(const std::string& name) {
  for (const auto& account : accounts_)
    if (account.id != kFirstAccount) next_ = std::max(next_, numberOf(account.id) + 1);
  // With next_ at 3 this makes "a3" and leaves 4. remove does not lower the counter, so a removed
  // account's id does not come back.
  std::string id = std::to_string(next_++);
  id.insert(0, 1, 'a');
  accounts_.push_back({id, cleanAccountName(name), false});
  return id;
}

void AccountList::rename(const std::string& id, const std::string& name) {
  for (auto& account : accounts_)
    if (account.id == id) account.name = cleanAccountName(name);
}

void AccountList::remove(const std::string& id) {
  if (id == kFirstAccount) return;
  std::erase_if(accounts_, [&](const Account& a) { return a.id == id; });
}

void AccountList::setOpen(const std::string& id, bool open) {
  for (auto& account : accounts_)
    if (account.id == id && id != kFirstAccount) account.open = open;
}

void AccountList::load(GKeyFile* keys, std::vector<std::string>& problems) {
  *this = AccountList();
  gsize count = 0;
  const platform::GStrvPtr groups(g_key_file_get_groups(keys, &count));
  for (gsize i = 0; i < count; ++i) {
    const std::string group = groups[i];
    // The prefix ends in a space, so the group "accounts" does not match.
    if (group.rfind(kGroupPrefix, 0) != 0) continue;
    const std::string id = group.substr(std::strlen(kGroupPrefix));
    const bool first = id == kFirstAccount;
    if (!first && !isAccountFolderId(id)) {
      problems.push_back("account \"" + platform::plainTitle(id.c_str()) + "\" left out: not an id the program makes");
      continue;
    }
    const platform::GCharPtr raw(g_key_file_get_string(keys, group.c_str(), "name", nullptr));
    std::string name = cleanAccountName(raw ? raw.get() : "");
    // A name that is not empty came from `raw`, so `raw` is not null here.
    if (!name.empty() && name != raw.get()) problems.push_back("account " + id + ": name mended");
    if (name.empty() && !first) {
      // "a3" becomes "账号3".
      name = "账号" + id.substr(1);
      problems.push_back("account " + id + ": no usable name");
    }
    if (first) {
      // The constructor has made this entry, so it stays at the front wherever its group stands in
      // the file.
      accounts_.front().name = name;
      continue;
    }
    platform::GErrorHolder error;
    bool open = g_key_file_get_boolean(keys, group.c_str(), "open", error.out());
    // A missing key just means closed; a value that is no boolean is reported.
    if (error && !error.matches(G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND)) {
      problems.push_back("account " + id + ": open ignored: " + error.message());
      open = false;
    }
    accounts_.push_back({id, name, open != FALSE});
  }
  platform::GErrorHolder error;
  const guint64 next = g_key_file_get_uint64(keys, kListGroup, "next", error.out());
  // Otherwise next_ stays 1, and the loop below lifts it past the ids read.
  if (!error && next > 0 && next < 1000000000) next_ = next;
  // Never below an id in use: a new account must not find another's folders.
  for (const auto& account : accounts_)
    if (account.id != kFirstAccount) next_ = std::max(next_, numberOf(account.id) + 1);
}

void AccountList::save(GKeyFile* keys) const {
  // The comparison covers next_ as well: after an account is added and removed, the file is still
  // written, so its id stays used up.
  if (*this == AccountList()) return;  // nothing to keep: the file stays as it was before accounts
  g_key_file_set_uint64(keys, kListGroup, "next", next_);
  for (const auto& account : accounts_) {
    const std::string group = kGroupPrefix + account.id;
    g_key_file_set_string(keys, group.c_str(), "name", account.name.c_str());
    // load takes no "open" for the first account.
    if (account.id != kFirstAccount) g_key_file_set_boolean(keys, group.c_str(), "open", account.open);
  }
}

}  // namespace web
