#pragma once
// The web engine the program's browsers share: one WebKit context whose cookies, local storage
// and cache live in the program's own folders (so a login lasts across restarts), with safe
// defaults made explicit: TLS errors are never bypassed, permission requests are denied, the web
// process runs in WebKit's sandbox where it can, downloads are asked for and saved safely.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GObjectPtr.h"
#include "ui/Component.h"
#include "web/EngineIdentity.h"
#include "web/EngineTuning.h"
#include "web/PageFonts.h"
#include "web/downloads/DownloadSaver.h"
#include "web/notifications/DesktopNotifications.h"
#include "web/settings/ClientSettings.h"
#include "web/settings/ProxySettings.h"

namespace web {

struct WebEngineFolders {
  std::string data;      // cookies, local storage, IndexedDB, ...
  std::string cache;     // HTTP cache
  std::string settings;  // the program's own settings file (zoom, notifications)
  // The program's folders under the user's XDG data and cache directories.
  static WebEngineFolders forProgram(const std::string& program);
  // An account's (other than the first), inside its own folders (accountFolders); `id` is one the
  // program made (web::isAccountFolderId), never the user's name.
  static WebEngineFolders forAccount(const std::string& program, const std::string& id);
};

// The folders that hold everything of an account other than the first, its settings included:
// accounts/<id> in the program's data folder and in its cache folder.
std::vector<std::string> accountFolders(const std::string& program, const std::string& id);

// A component of the application object: the browsers of every window share it, and it is
// started only when the first of them is created.
class WebEngine : public ui::Component {
 public:
  WebEngine(std::string name, const EngineIdentity& identity, const WebEngineFolders& folders);
  ~WebEngine() override;

  // The application's engine, started on first use with the program's identity.
  static WebEngine& of(ui::Component& application, const EngineIdentity& identity);

  WebKitWebContext* context() const { return context_.get(); }
  // The file the engine keeps its cookies in (its network process holds it open).
  const std::string& cookieFile() const { return cookieFile_; }
  const EngineIdentity& identity() const { return identity_; }
  // Applies the program's view settings (rendering, script bridges, developer tools).
  void configure(WebKitWebView* view) const;
  // How the engine draws and gives memory back on this machine.
  const EngineTuning& tuning() const { return tuning_; }
  // The program's settings (zoom, origins allowed to notify), changed by any of its browsers.
  ClientSettings& settings() const { return *settings_; }
  // Shows the pages' notifications on the desktop.
  DesktopNotifications& notifications() const { return *notifications_; }
  // Saves the pages' downloads; lists the running ones.
  DownloadSaver& downloads() const { return *downloads_; }
  // Keeps the proxy settings (checked with checkProxy) and applies them: the network process drops
  // its connections and cancels every request in flight. `applied` runs once it has (unless
  // `cancellable` is cancelled first); a load started before that may go the old way and be
  // cancelled on the way.
  void setProxy(const ProxySettings& proxy, GCancellable* cancellable, std::function<void()> applied);
  // Gives back what the engine holds that no page needs now, its memory cache, without touching
  // the pages (for an account whose window is out of sight).
  void releaseMemory() const;
  // The proxy, named "host:port", that loading the address goes through, or "" (see findProxyFor).
  void findProxyFor(const std::string& address, GCancellable* cancellable,
                    std::function<void(const std::string& proxy)> found) const;

 private:
  EngineIdentity identity_;
  EngineTuning tuning_;
  std::string cookieFile_;
  PageFonts fonts_;  // the desktop's faces for the generic families
  platform::GObjectPtr<WebKitWebsiteDataManager> data_;
  platform::GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<ClientSettings> settings_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::unique_ptr<DownloadSaver> downloads_;  // tells through the notifications
};

// The web engine's version as it runs ("2.50.6"), not the one the program was built against.
std::string engineVersion();
// Whether bubblewrap can start a sandbox on this machine.
bool sandboxAvailable();
// Whether a GPU render node is usable; without one WebKit renders in software.
bool gpuAvailable();

}  // namespace web
