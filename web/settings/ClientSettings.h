#pragma once
// The program's own small settings file, $XDG_CONFIG_HOME/<program>/settings.ini: the page zoom,
// the origins allowed to show notifications and the proxy (an account's own file holds its own),
// and, in the program's file only, its accounts and whether closing a window hides it in the tray. Written atomically
// (a whole new file renamed over the old one) whenever a value changes; a missing file means the defaults, and a file
// that cannot be read, is not a regular file, makes no sense or is larger than a settings file ever grows is ignored
// with one line in the log. Nothing of its content reaches the log but for a shortened value, without a login. The
// file is the user's to edit, and anyone's who can write to the user's folders: the origins it lists count only
// where the site policy allows notifications.
#include <glib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "web/SitePolicy.h"
#include "web/settings/AccountList.h"
#include "web/settings/ProxySettings.h"

namespace web {

// Page zoom steps, as browsers offer them: 50 % to 300 %.
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;
// A settings file holds a zoom and a few origins; a larger one is not read.
inline constexpr std::uintmax_t kMaxSettingsFileSize = 1024 * 1024;
// The next step up or down from `level` (which need not be a step); stays at the ends.
double zoomStepIn(double level);
double zoomStepOut(double level);

class ClientSettings {
 public:
  // `site` decides which of the file's origins may notify.
  ClientSettings(std::string file, SitePolicy site);
  // The settings file of the program named `program`.
  static std::string fileForProgram(const std::string& program);

  double zoom() const { return zoom_; }
  // Clamped to the zoom range; the file is written when the value changes.
  void setZoom(double level);

  const std::vector<std::string>& notifyingOrigins() const { return notifyingOrigins_; }
  // Remembers an origin allowed to show notifications; the file is written when it is new.
  void allowNotifications(const std::string& origin);

  const ProxySettings& proxy() const { return proxy_; }
  // Takes settings that passed checkProxy; the file is written when they differ.
  void setProxy(const ProxySettings& proxy);

  const AccountList& accounts() const { return accounts_; }
  // The file is written when the list differs.
  void setAccounts(const AccountList& accounts);

  // 关闭时最小化到托盘: closing a window hides it in the tray (off by default).
  bool closeToTray() const { return closeToTray_; }
  void setCloseToTray(bool on);

 private:
  void load();
  // The file's text, if it is a regular file of at most the largest size.
  bool readFile(std::string& text) const;
  void loadProxy(GKeyFile* keys);
  void save() const;

  std::string file_;
  SitePolicy site_;
  double zoom_ = 1.0;
  std::vector<std::string> notifyingOrigins_;
  ProxySettings proxy_;
  AccountList accounts_;
  bool closeToTray_ = false;
};

}  // namespace web
