/*
 * Clears the engine's stored data in two steps: the web context's cache at once, then the chosen
 * data types through an asynchronous call. Both public methods end in clear(), which hands a
 * heap-allocated Clearing to onCleared(). The shared cancellable ties the callbacks to the
 * object's lifetime.
 */
#include "web/SiteData.h"

#include <memory>

#include "platform/GLibPtr.h"
#include "platform/Log.h"

namespace web {
namespace {

constexpr auto kCaches = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE |
    WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS);

struct Clearing {
  // The pointer is kept until the clearing ends, so it must outlive the call; both callers pass
  // string literals.
  const char* what;
  std::function<void()> done;
};

void onCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  // Takes back the ownership that clear() released, so the record is freed on each path, the
  // cancelled one included.
  const std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  platform::GErrorHolder error;
  const bool cleared =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, error.out()) != FALSE;
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // its window is gone
  if (!cleared) platform::logWarning("%s: not everything could be removed: %s", clearing->what, error.message());
  // A failure is only logged and done still runs, so the caller can't tell from it whether
  // everything was removed.
  clearing->done();
}

}  // namespace

SiteData::SiteData(WebKitWebContext* context) : context_(context), cancellable_(g_cancellable_new()) {}

SiteData::~SiteData() {
  g_cancellable_cancel(cancellable_.get());
}

void SiteData::clearCaches(std::function<void()> done) {
  // The memory caches of the web processes as well as the network process's.
  webkit_web_context_clear_cache(context_);
  clear(kCaches, "clearing the caches", std::move(done));
}

void SiteData::removeAll(std::function<void()> done) {
  webkit_web_context_clear_cache(context_);
  clear(WEBKIT_WEBSITE_DATA_ALL, "removing the sites' data", std::move(done));
}

void SiteData::clear(WebKitWebsiteDataTypes types, const char* what, std::function<void()> done) {
  platform::logMessage("%s on the user's request", what);
  // Of every time (a time span of 0 means all of it).
  webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(context_), types, 0, cancellable_.get(),
                                    onCleared, std::make_unique<Clearing>(Clearing{what, std::move(done)}).release());
}

}  // namespace web
