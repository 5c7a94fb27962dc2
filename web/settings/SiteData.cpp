#include "web/settings/SiteData.h"

#include <glibmm/main.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"

namespace web {
namespace {

constexpr auto kCaches = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE |
    WEBKIT_WEBSITE_DATA_DOM_CACHE | WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS);

// How often, and how many times at most, log-out looks whether the old network process has gone.
constexpr unsigned kNetworkEndCheckMilliseconds = 20;
constexpr unsigned kNetworkEndChecks = 100;

struct Clearing {
  const char* what;
  std::function<void()> done;
};

void onCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<Clearing> clearing(static_cast<Clearing*>(data));
  platform::GErrorHolder error;
  const bool cleared =
      webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, error.out()) != FALSE;
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // its window is gone
  if (!cleared) platform::logWarning("%s: not everything could be removed: %s", clearing->what, error.message());
  clearing->done();
}

// Whether the process holds the file open.
bool holdsOpen(const std::filesystem::path& process, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator(process / "fd", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(fd.path(), unreadable) == file) return true;
  }
  return false;
}

// The engine's network process: the program's child of that name that holds the engine's cookie
// file open (each account's engine has a network process of its own, which stays).
std::vector<pid_t> endNetworkProcess(const std::string& cookieFile) {
  std::vector<pid_t> ended;
  std::error_code error;
  const std::filesystem::path cookies = std::filesystem::weakly_canonical(cookieFile, error);
  const pid_t self = getpid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (error || exe.filename() != "WebKitNetworkProcess") continue;
    std::ifstream statFile(entry.path() / "stat");
    const std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // "pid (name) state parent ...": the name may hold spaces and parentheses; the last ')' ends it.
    const auto end = stat.rfind(')');
    int parent = 0;
    if (end == std::string::npos || std::sscanf(stat.c_str() + end + 1, " %*c %d", &parent) != 1 || parent != self)
      continue;
    if (!holdsOpen(entry.path(), cookies)) continue;
    const int pid = std::atoi(entry.path().filename().c_str());
    platform::logMessage("log-out: the network process %d ends with what the old pages still had in flight", pid);
    if (kill(pid, SIGKILL) == 0) ended.push_back(pid);
  }
  return ended;
}

// Whether the engine has seen the process end (and reaped it).
bool gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

SiteData::SiteData(const WebEngine& engine)
    : context_(engine.context()), cookieFile_(engine.cookieFile()), cancellable_(g_cancellable_new()) {}

SiteData::~SiteData() {
  networkGone_.disconnect();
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

WebKitCookieManager* SiteData::cookies() const {
  return webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_));
}

void SiteData::endSession(WebBrowser& browser, std::function<void()> done) {
  if (endingSession_) return;  // one log-out at a time
  endingSession_ = true;
  // The policy in force is read before it changes (the engine answers in order), to be restored.
  webkit_cookie_manager_get_accept_policy(cookies(), cancellable_.get(), onPolicyRead, this);
  // Answers to what the old pages asked for come in their own time; from now on none of them
  // stores a cookie.
  webkit_cookie_manager_set_accept_policy(cookies(), WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
  // A page that left in the ordinary way would still send its beacons and keep-alive requests
  // from pagehide and unload: the page ends with its process instead, and its ordinary requests
  // in flight go with it.
  browser.restartPage("about:blank");
  removeAll([this, done = std::move(done)]() mutable {
    // Beacons and keep-alive requests the old pages sent earlier outlive their page in the
    // engine's network process, for hours if their server holds the answer; they end with that
    // process, which the engine starts again for the new session's first request once it has
    // seen the old one go.
    const std::vector<pid_t> ended = endNetworkProcess(cookieFile_);
    auto waited = std::make_shared<unsigned>(0);
    networkGone_ = Glib::signal_timeout().connect(
        [this, ended, waited, done = std::move(done)] {
          if (!std::all_of(ended.begin(), ended.end(), gone) && ++*waited < kNetworkEndChecks) return true;
          webkit_cookie_manager_set_accept_policy(cookies(), acceptPolicy_);
          endingSession_ = false;
          done();
          return false;
        },
        kNetworkEndCheckMilliseconds);
  });
}

void SiteData::onPolicyRead(GObject* manager, GAsyncResult* result, gpointer self) {
  platform::GErrorHolder error;
  const WebKitCookieAcceptPolicy policy =
      webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, error.out());
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // gone with its window
  if (!error) static_cast<SiteData*>(self)->acceptPolicy_ = policy;
}

}  // namespace web
