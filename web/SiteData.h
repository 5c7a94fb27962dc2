#pragma once
// What the engine keeps for the sites, cleared on the user's request: the caches (the login
// stays), or everything every site stored (the user is logged out). Only the engine's own folders
// and memory are touched; the program's settings (zoom, the sites allowed to notify, the proxy)
// are not site data and stay.
#include <webkit2/webkit2.h>

#include <functional>

#include "platform/GObjectPtr.h"

namespace web {

class SiteData {
 public:
  explicit SiteData(WebKitWebContext* context);
  // A clearing still under way goes on, but its `done` never runs.
  ~SiteData();
  SiteData(const SiteData&) = delete;
  SiteData& operator=(const SiteData&) = delete;

  // Empties the memory caches, the HTTP cache and what pages cached for themselves (Cache Storage,
  // service workers); cookies, local storage and databases stay. `done` runs when it is done.
  void clearCaches(std::function<void()> done);
  // Removes the cookies and every other kind of data of every site, caches included.
  void removeAll(std::function<void()> done);

 private:
  void clear(WebKitWebsiteDataTypes types, const char* what, std::function<void()> done);

  WebKitWebContext* context_;
  platform::GObjectPtr<GCancellable> cancellable_;
};

}  // namespace web
