/*
 * Builds and runs the one web engine that the application's browsers share. Starting it picks the
 * machine's tuning, creates the data manager that keeps cookies and cache on disk, then builds the
 * web context on top of it and hangs settings, notifications and downloads on that context. The
 * order matters: memory limits and environment variables must be in place before WebKit starts the
 * processes that read them. A proxy change later goes through the same data manager, and a
 * callback reports when the network process has taken it.
 */
#include "web/WebEngine.h"

#include <glib/gstdio.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "platform/UserFolders.h"
#include "web/WebKitBoxedPtr.h"
#include "web/downloads/DownloadNotices.h"
#include "web/settings/AccountList.h"

namespace web {

namespace {

// The thresholds are fractions of the limit, and WebKit checks each against the others already
// held: conservative has to stay below strict.
MemoryPressureSettingsPtr memoryPressureSettings(const MemoryPressure& pressure) {
  MemoryPressureSettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), pressure.limitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(settings.get(), pressure.conservative);
  webkit_memory_pressure_settings_set_strict_threshold(settings.get(), pressure.strict);
  // Zero turns killing off: a process over its limit is asked to free memory but never ended for
  // it.
  webkit_memory_pressure_settings_set_kill_threshold(settings.get(), 0.0);
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), pressure.pollSeconds);
  return settings;
}

EngineTuning tuningForThisMachine() {
  EngineTuning tuning = EngineTuning::forMachine(gpuAvailable());
#ifdef WEB_BENCHMARK_CHOICES
  // Only a benchmark build looks at the environment here; its choices are laid over the machine's
  // tuning, and the log names them if there were any.
  std::string taken;
  tuning = withBenchmarkChoices(tuning, g_getenv, &taken);
  if (!taken.empty()) platform::logMessage("benchmark build: %s", taken.c_str());
#endif
  return tuning;
}

// Applies to the network process, which the first data manager starts.
WebKitWebsiteDataManager* newDataManager(const WebEngineFolders& folders, const EngineTuning& tuning) {
  // This is a process-wide setting rather than one of the manager below, so it has to come first.
  // The temporary settings live until the end of this statement.
  webkit_website_data_manager_set_memory_pressure_settings(memoryPressureSettings(tuning.networkProcess).get());
  return webkit_website_data_manager_new("base-data-directory", folders.data.c_str(), "base-cache-directory",
                                         folders.cache.c_str(), nullptr);
}

void applyProxy(WebKitWebsiteDataManager* data, const ProxySettings& proxy) {
  switch (proxy.mode) {
    case ProxyMode::Desktop:
      webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_DEFAULT, nullptr);
      return;
    case ProxyMode::None:
      webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
      return;
    case ProxyMode::Manual:
      break;
  }
  // The array borrows the strings of `proxy.bypass` and ends with a null, as WebKit expects: two
  // entries give three pointers, and no entries give just the null.
  std::vector<const gchar*> bypass;
  for (const auto& entry : proxy.bypass) bypass.push_back(entry.c_str());
  bypass.push_back(nullptr);
  const std::string uri = proxyUri(proxy);
  const NetworkProxySettingsPtr settings(webkit_network_proxy_settings_new(uri.c_str(), bypass.data()));
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings.get());
}

// For the log: which way the pages go (never with a login: the settings hold none).
std::string describe(const ProxySettings& proxy) {
  switch (proxy.mode) {
    case ProxyMode::Desktop:
      return "as the desktop's setting says";
    case ProxyMode::None:
      return "none";
    case ProxyMode::Manual:
      break;
  }
  return proxyUri(proxy) + ", bypassed by " + std::to_string(proxy.bypass.size()) + " entries";
}

// What a proxy change carries across the asynchronous question to the network process; it holds
// its own reference to the cancellable, so the callback can still ask it after the caller has let
// go.
struct ProxyApplying {
  platform::GObjectPtr<GCancellable> cancellable;
  std::function<void()> applied;
};

void onProxyApplied(GObject* manager, GAsyncResult* result, gpointer data) {
  // Takes back the ownership that setProxy released, so every way out of this function frees it.
  const std::unique_ptr<ProxyApplying> applying(static_cast<ProxyApplying*>(data));
  platform::GErrorHolder error;
  GList* found = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, error.out());
  g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
  // Asks the cancellable itself, not the error, because a cancel may come after the answer was
  // already on its way. Any other failure is logged and still runs `applied`, so the caller is not
  // left waiting.
  if (g_cancellable_is_cancelled(applying->cancellable.get())) return;
  if (error) platform::logWarning("proxy: no answer from the network process: %s", error.message());
  applying->applied();
}

}  // namespace

WebEngineFolders WebEngineFolders::forProgram(const std::string& program) {
  return {platform::userDataFolder(program) + "/webkit", platform::userCacheFolder(program) + "/webkit",
          ClientSettings::fileForProgram(program)};
}

std::vector<std::string> accountFolders(const std::string& program, const std::string& id) {
  // The id becomes part of a path, so it is checked before any path is built from it.
  if (!isAccountFolderId(id)) throw std::invalid_argument("not an account's folder: " + id);
  return {platform::userDataFolder(program) + "/accounts/" + id,
          platform::userCacheFolder(program) + "/accounts/" + id};
}

WebEngineFolders WebEngineFolders::forAccount(const std::string& program, const std::string& id) {
  // The data root comes first and the cache root second. The settings file lies beside the data
  // root's webkit folder, not inside it.
  const std::vector<std::string> roots = accountFolders(program, id);
  return {roots[0] + "/webkit", roots[1] + "/webkit", roots[0] + "/settings.ini"};
}

std::string engineVersion() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

// Tries a sandbox for real instead of only looking for the program, since bwrap can be installed
// and still be refused its namespaces by the system.
bool sandboxAvailable() {
  const platform::GCharPtr found(g_find_program_in_path("bwrap"));
  if (!found) return false;
  const gchar* bwrap = found.get();
  // The smallest sandbox WebKit itself would build on: a fresh user, mount and pid namespace.
  const gchar* argv[] = {
      bwrap,  "--unshare-user-try", "--unshare-pid", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc", "true",
      nullptr};
  gint status = -1;
  // Blocks until the trial command ends. Success needs both a started bwrap and a zero exit; if
  // the start fails, `status` is not looked at.
  const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                    static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                    nullptr, nullptr, nullptr, nullptr, &status, nullptr);
  return ran && g_spawn_check_wait_status(status, nullptr);
}

namespace {

// Where the module that names the frame of a page's dialog is (see ScriptDialogs), the web
// process loads it; a build without it names the page's origin.
void useDialogOrigins(WebKitWebContext* context, const std::vector<std::string>& folders) {
  // WebKit takes a single directory, so the first folder holding the module wins. An empty list
  // means no module is expected and gives no warning.
  for (const auto& folder : folders) {
    if (!g_file_test((folder + "/libshuolan-dialog-origins.so").c_str(), G_FILE_TEST_IS_REGULAR)) continue;
    webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    return;
  }
  if (!folders.empty())
    platform::logWarning("the web process's module is missing: dialogs name the page, not their frame");
}

}  // namespace

bool gpuAvailable() {
  std::error_code ec;
  // With an error code passed in, a missing /dev/dri gives an empty loop and the answer false
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const auto name = entry.path().filename().string();
    // Matches names that begin with the prefix: "renderD128" passes, "card0" does not. The node
    // must be both readable and writable for this user.
    if (name.rfind("renderD", 0) == 0 && g_access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

WebEngine& WebEngine::of(ui::Component& application, const EngineIdentity& identity) {
  // Once an engine exists it is returned as it is, and the identity passed in is ignored. The name
  // must match the one given to `own` below, or a second engine would be started.
  if (auto* engine = dynamic_cast<WebEngine*>(application.findComponent("WebEngine"))) return *engine;
  return application.own<WebEngine>("WebEngine", identity, WebEngineFolders::forProgram(identity.programName));
}

// Members are initialised in the order the class declares them, and `data_` reads `tuning_`, so
// `tuning_` must stay declared before it.
WebEngine::WebEngine(std::string name, const EngineIdentity& identity, const WebEngineFolders& folders)
    : ui::Component(std::move(name)),
      identity_(identity),
      tuning_(tuningForThisMachine()),
      cookieFile_(folders.data + "/cookies.sqlite"),
      fonts_(PageFonts::ofDesktop()),
      data_(platform::adoptGObject(newDataManager(folders, tuning_))) {
  // A certificate error shows the engine's error page; nothing can wave it through.
  webkit_website_data_manager_set_tls_errors_policy(data_.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  // The folder has to exist before the cookie database is opened in it; a newly made one is open
  // to its owner alone.
  g_mkdir_with_parents(folders.data.c_str(), 0700);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_.get()),
                                               cookieFile_.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  // Read by WebKit when the first view is created; a value the user set stays.
  if (!tuning_.dmabufRenderer) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  // Probed once, and the result drives both the environment variable and the context's own switch,
  // so the two agree.
  const bool sandboxed = sandboxAvailable();
  if (!sandboxed) {
    platform::logWarning("the web page runs without WebKit's sandbox: bubblewrap cannot start here");
    g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
  }
  const auto webMemory = memoryPressureSettings(tuning_.webProcess);
  // Both properties can only be given at construction, hence g_object_new.
  context_ = platform::adoptGObject(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_.get(),
                                      "memory-pressure-settings", webMemory.get(), nullptr)));
  // The sandbox and the module's directory must be set before the context starts its first web
  // process; later changes do not reach a running one.
  webkit_web_context_set_sandbox_enabled(context_.get(), sandboxed);
  useDialogOrigins(context_.get(), identity.extensionFolders);
  webkit_web_context_set_cache_model(context_.get(), tuning_.cacheModel);
  // An empty list leaves WebKit's own choice of languages.
  if (!identity.pageLanguages.empty()) {
    std::vector<const gchar*> languages;
    for (const auto& language : identity.pageLanguages) languages.push_back(language.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_.get(), languages.data());
  }
  // Read before the proxy and the notifications, which both need it. The saved proxy is thus in
  // force before the first view can load anything.
  settings_ = std::make_unique<ClientSettings>(folders.settings, identity.site);
  applyProxy(data_.get(), settings_->proxy());
  if (settings_->proxy().mode != ProxyMode::Desktop)
    platform::logMessage("proxy: %s", describe(settings_->proxy()).c_str());
  notifications_ =
      std::make_unique<DesktopNotifications>(context_.get(), *settings_, identity.displayName, identity.programName);
  // The callback holds a plain pointer to the notifications. That works because `downloads_` is
  // declared after them and so is destroyed first.
  downloads_ = std::make_unique<DownloadSaver>(context_.get(), DownloadSaver::askWithSaveDialog,
                                               [notifications = notifications_.get()](const DownloadOutcome& outcome) {
                                                 tellDownloadOutcome(*notifications, outcome);
                                               });
}

// Members go in reverse order: downloads, notifications and settings first, then the context, then
// the data manager it was built on.
WebEngine::~WebEngine() = default;

// Saves first, then applies, then waits for the answer. `cancellable` must be a real object, as a
// reference to it is taken.
void WebEngine::setProxy(const ProxySettings& proxy, GCancellable* cancellable, std::function<void()> applied) {
  settings_->setProxy(proxy);
  applyProxy(data_.get(), proxy);
  platform::logMessage("proxy changed: %s", describe(proxy).c_str());
  // The web processes reach the network process by connections of their own, so a load asked for
  // now may get there before the new settings and be cancelled with the old connections. The
  // network process answers the data manager in order: once it answers a question asked after the
  // settings (about its cookies, which only it holds), it has applied them.
  auto applying = std::make_unique<ProxyApplying>(
      ProxyApplying{platform::GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(cancellable))), std::move(applied)});
  // The callback now owns the state; it is called once, also when the fetch fails or is cancelled.
  webkit_website_data_manager_fetch(data_.get(), WEBKIT_WEBSITE_DATA_COOKIES, cancellable, onProxyApplied,
                                    applying.release());
}

// The time span of 0 covers entries of any age. Nobody waits for the result, so the call returns
// before the caches are empty.
void WebEngine::releaseMemory() const {
  // The memory caches of the web processes and the network process; the HTTP cache on disk stays.
  webkit_website_data_manager_clear(data_.get(), WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

void WebEngine::findProxyFor(const std::string& address, GCancellable* cancellable,
                             std::function<void(const std::string& proxy)> found) const {
  // The namespace is needed: inside the class the bare name finds this method and hides the free
  // function.
  web::findProxyFor(settings_->proxy(), address, cancellable, std::move(found));
}

void WebEngine::configure(WebKitWebView* view) const {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_hardware_acceleration_policy(settings, tuning_.acceleration);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Without the page cache, going back loads the page again instead of reviving a copy kept in
  // memory.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  fonts_.applyTo(settings);
  // Pages open new windows only from a user's gesture; those go to the default browser.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
}

}  // namespace web
