#pragma once
// What the engine keeps for the sites, cleared on the user's request: the caches (the login
// stays), or everything every site stored (the user is logged out). Only the engine's own folders
// and memory are touched; the program's settings (zoom, the sites allowed to notify, the proxy)
// are not site data and stay.
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/GObjectPtr.h"

namespace web {

class WebBrowser;
class WebEngine;

class SiteData {
 public:
  explicit SiteData(const WebEngine& engine);
  // A clearing still under way goes on, but its `done` never runs.
  ~SiteData();
  SiteData(const SiteData&) = delete;
  SiteData& operator=(const SiteData&) = delete;

  // Empties the memory caches, the HTTP cache and what pages cached for themselves (Cache Storage,
  // service workers); cookies, local storage and databases stay. `done` runs when it is done.
  void clearCaches(std::function<void()> done);
  // Removes the cookies and every other kind of data of every site, caches included.
  void removeAll(std::function<void()> done);
  // Logs every site out so that nothing of the old session reaches the new one. From this call on
  // no answer stores a cookie, whoever asked for it; the browser's page ends at once with its web
  // process (its pagehide and unload handlers do not run, so they send nothing) and what it had in
  // flight goes with it; only then is every site's data removed. `done` runs after that, with
  // cookies taken again, to load the new session's first page. The windows that share the page's
  // web process must be closed first.
  void endSession(WebBrowser& browser, std::function<void()> done);

 private:
  void clear(WebKitWebsiteDataTypes types, const char* what, std::function<void()> done);
  WebKitCookieManager* cookies() const;
  static void onPolicyRead(GObject* manager, GAsyncResult* result, gpointer self);

  WebKitWebContext* context_;
  std::string cookieFile_;  // tells the engine's network process from other engines'
  platform::GObjectPtr<GCancellable> cancellable_;
  bool endingSession_ = false;
  sigc::connection networkGone_;  // waits for the old session's network process to go
  // The cookie policy in force before a session ended, restored for the new one.
  WebKitCookieAcceptPolicy acceptPolicy_ = WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY;
};

}  // namespace web
