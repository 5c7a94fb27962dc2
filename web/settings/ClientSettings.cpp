/*
 * Keeps the client's settings in memory and in one key file. The constructor reads the file once
 * through load; after that, a setter that changes something writes the whole file again through
 * save. Reading is forgiving: a part that is missing or makes no sense leaves its default and
 * costs at most a log line, and the rest is still read. What load accepts and what save leaves out
 * must stay matched, since save omits most settings that are at their defaults.
 */
#include "web/settings/ClientSettings.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/DisplayText.h"
#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "platform/UserFolders.h"

namespace web {
namespace {

constexpr std::array<double, 13> kZoomSteps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Keeps rounding from repeating a step: from 1.0999999 the next step in is 1.25, not 1.1 again.
constexpr double kSame = 0.001;  // levels this close are the same step
constexpr const char* kViewGroup = "view";
constexpr const char* kNotificationGroup = "notifications";
constexpr const char* kProxyGroup = "proxy";
constexpr const char* kWindowGroup = "window";

// How the proxy's mode and kind are written in the file.
constexpr std::array<std::pair<ProxyMode, const char*>, 3> kModeNames{
    {{ProxyMode::Desktop, "desktop"}, {ProxyMode::None, "none"}, {ProxyMode::Manual, "manual"}}};
constexpr std::array<std::pair<ProxyKind, const char*>, 2> kKindNames{
    {{ProxyKind::Http, "http"}, {ProxyKind::Socks5, "socks5"}}};

template <class Value, size_t N>
const char* nameOf(const std::array<std::pair<Value, const char*>, N>& names, Value value) {
  for (const auto& [v, name] : names)
    if (v == value) return name;
  // Reached for a value missing from the table: it is written as the first name.
  return names.front().second;
}

// An exact match, case included. The empty result lets loadProxy tell an unknown word from a known
// one.
template <class Value, size_t N>
std::optional<Value> valueOf(const std::array<std::pair<Value, const char*>, N>& names, const char* name) {
  for (const auto& [v, n] : names)
    if (g_strcmp0(n, name) == 0) return v;
  return std::nullopt;
}

// An open file descriptor, closed with its owner.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  // A copy would close the same descriptor a second time.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

// A string value, "" when the key is missing.
std::string stringValue(GKeyFile* keys, const char* group, const char* key) {
  const platform::GCharPtr value(g_key_file_get_string(keys, group, key, nullptr));
  return value ? value.get() : "";
}

}  // namespace

// Also takes levels between the steps: 1.05 goes to 1.1. At 3.0 it stays there.
double zoomStepIn(double level) {
  for (double step : kZoomSteps)
    if (step > level + kSame) return step;
  return kZoomSteps.back();
}

// The mirror of zoomStepIn, searched from the top: 1.05 goes to 1.0, and 0.5 stays.
double zoomStepOut(double level) {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < level - kSame) return *it;
  return kZoomSteps.front();
}

// load needs both the path and the site policy, so it runs after they are set.
ClientSettings::ClientSettings(std::string file, SitePolicy site) : file_(std::move(file)), site_(std::move(site)) {
  load();
}

std::string ClientSettings::fileForProgram(const std::string& program) {
  return platform::userConfigFolder(program) + "/settings.ini";
}

void ClientSettings::setZoom(double level) {
  // Clamped before the comparison, so zooming on at a limit changes nothing and writes no file.
  level = std::clamp(level, kMinZoom, kMaxZoom);
  if (std::fabs(level - zoom_) < kSame) return;
  zoom_ = level;
  save();
}

void ClientSettings::allowNotifications(const std::string& origin) {
  // An origin already listed is neither added twice nor written again.
  if (std::find(notifyingOrigins_.begin(), notifyingOrigins_.end(), origin) != notifyingOrigins_.end()) return;
  notifyingOrigins_.push_back(origin);
  save();
}

void ClientSettings::setProxy(const ProxySettings& proxy) {
  if (proxy == proxy_) return;
  proxy_ = proxy;
  save();
}

void ClientSettings::setAccounts(const AccountList& accounts) {
  if (accounts == accounts_) return;
  accounts_ = accounts;
  save();
}

void ClientSettings::setCloseToTray(bool on) {
  if (on == closeToTray_) return;
  closeToTray_ = on;
  save();
}

void ClientSettings::load() {
  std::string text;
  if (!readFile(text)) return;
  const platform::GKeyFilePtr keys(g_key_file_new());
  platform::GErrorHolder error;
  if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(), G_KEY_FILE_NONE, error.out())) {
    // GLib's message quotes the line it stopped at, which may be anything: not for the log.
    platform::logWarning("settings file %s ignored: it is not a key file", file_.c_str());
    return;
  }
  // Asked first so that a file without a zoom brings no warning.
  if (g_key_file_has_key(keys.get(), kViewGroup, "zoom", nullptr)) {
    const double zoom = g_key_file_get_double(keys.get(), kViewGroup, "zoom", error.out());
    // `error` was still empty before this read, as a failed parse has returned above. A level out
    // of range is ignored, not clamped: zoom_ keeps its default.
    if (error || !std::isfinite(zoom) || zoom < kMinZoom || zoom > kMaxZoom) {
      platform::logWarning("settings file %s: zoom ignored: %s", file_.c_str(),
                           error ? "not a number" : "out of range");
    } else {
      zoom_ = zoom;
    }
  }
  gsize count = 0;
  if (const platform::GStrvPtr origins{
          g_key_file_get_string_list(keys.get(), kNotificationGroup, "allowed", &count, nullptr)}) {
    gsize refused = 0;
    const gchar* firstRefused = nullptr;
    for (gsize i = 0; i < count; ++i) {
      if (!*origins[i]) continue;
      // The policy is asked again at each start, so an origin it no longer grants is not handed
      // on, even though the file lists it.
      if (decidePermission(site_, origins[i], PermissionKind::Notification) == PermissionVerdict::Grant) {
        notifyingOrigins_.emplace_back(origins[i]);
      } else if (!refused++) {
        // Points into `origins`, so the warning must be given before that list is freed at the end
        // of this block.
        firstRefused = origins[i];
      }
    }
    if (refused)
      platform::logWarning("settings file %s: %zu origins ignored that the site policy does not let notify (\"%s\"%s)",
                           file_.c_str(), static_cast<size_t>(refused), platform::forLog(firstRefused).c_str(),
                           refused > 1 ? ", ..." : "");
  }
  loadProxy(keys.get());
  std::vector<std::string> problems;
  accounts_.load(keys.get(), problems);
  for (const auto& problem : problems) platform::logWarning("settings file %s: %s", file_.c_str(), problem.c_str());
  // A missing or unreadable value reads as off, which is why save writes the key just when it is
  // on.
  closeToTray_ = g_key_file_get_boolean(keys.get(), kWindowGroup, "close-to-tray", nullptr);
}

bool ClientSettings::readFile(std::string& text) const {
  // Without blocking: a FIFO or a device in the file's place is no settings file, and opening one
  // to read could wait for ever.
  const OpenFile file{g_open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0)};
  if (file.fd < 0) {
    // A missing file is normal before the first save and is not worth a warning.
    if (errno != ENOENT) platform::logWarning("settings file %s ignored: %s", file_.c_str(), g_strerror(errno));
    return false;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the one read.
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    platform::logWarning("settings file %s ignored: not a regular file", file_.c_str());
    return false;
  }
  // Read up to one byte past the limit: the size may change while it is read.
  text.resize(kMaxSettingsFileSize + 1);
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(file.fd, text.data() + got, text.size() - got);
    // A signal interrupted the read before it brought data; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      platform::logWarning("settings file %s ignored: %s", file_.c_str(), g_strerror(errno));
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The extra byte tells a file of exactly the limit, which is accepted, from a longer one.
  if (got > kMaxSettingsFileSize) {
    platform::logWarning("settings file %s ignored: more than its %ju bytes at most", file_.c_str(),
                         kMaxSettingsFileSize);
    return false;
  }
  // Drops the unused rest of the buffer, which would otherwise reach the parser as zero bytes.
  text.resize(got);
  return true;
}

// All or nothing: proxy_ is assigned at the very end, so a bad field leaves the default whole
// rather than half replaced.
void ClientSettings::loadProxy(GKeyFile* keys) {
  if (!g_key_file_has_group(keys, kProxyGroup)) return;
  const std::string mode = stringValue(keys, kProxyGroup, "mode");
  const std::string kind = stringValue(keys, kProxyGroup, "type");
  const auto fileMode = valueOf(kModeNames, mode.c_str());
  // A missing type counts as HTTP; save leaves it out when there is no host.
  const auto fileKind = kind.empty() ? std::optional(ProxyKind::Http) : valueOf(kKindNames, kind.c_str());
  if (!fileMode || !fileKind) {
    platform::logWarning("settings file %s: proxy ignored: unknown %s", file_.c_str(),
                         fileMode ? "proxy type" : "proxy mode");
    return;
  }
  // The port stays text here, so that checkProxy judges it along with the other fields.
  ProxyFields fields{.mode = *fileMode,
                     .kind = *fileKind,
                     .host = stringValue(keys, kProxyGroup, "host"),
                     .port = stringValue(keys, kProxyGroup, "port"),
                     .bypass = {}};
  if (const platform::GStrvPtr bypass{g_key_file_get_string_list(keys, kProxyGroup, "bypass", nullptr, nullptr)})
    for (gchar** entry = bypass.get(); *entry; ++entry) fields.bypass += std::string(*entry) + ",";
  const ProxyCheck check = checkProxy(fields);
  if (!check.settings) {
    platform::logWarning("settings file %s: proxy ignored: %s", file_.c_str(), proxyProblemLog(check).c_str());
    return;
  }
  proxy_ = *check.settings;
}

// Starts from an empty key file, not from the one on disk: keys and comments this class does not
// write are lost. A new setting therefore needs a line here as well as in load.
void ClientSettings::save() const {
  const platform::GKeyFilePtr keys(g_key_file_new());
  g_key_file_set_double(keys.get(), kViewGroup, "zoom", zoom_);
  if (!notifyingOrigins_.empty()) {
    // Borrowed pointers; GLib copies the strings while notifyingOrigins_ keeps them alive.
    std::vector<const gchar*> origins;
    for (const auto& origin : notifyingOrigins_) origins.push_back(origin.c_str());
    g_key_file_set_string_list(keys.get(), kNotificationGroup, "allowed", origins.data(), origins.size());
  }
  // With the defaults no group is written, and loadProxy returns at once when it finds none.
  if (proxy_ != ProxySettings{}) {
    g_key_file_set_string(keys.get(), kProxyGroup, "mode", nameOf(kModeNames, proxy_.mode));
    // Depends on the host, not on the mode, so an address entered earlier survives a switch to
    // another mode.
    if (!proxy_.host.empty()) {
      g_key_file_set_string(keys.get(), kProxyGroup, "type", nameOf(kKindNames, proxy_.kind));
      g_key_file_set_string(keys.get(), kProxyGroup, "host", proxy_.host.c_str());
      g_key_file_set_integer(keys.get(), kProxyGroup, "port", proxy_.port);
      std::vector<const gchar*> bypass;
      for (const auto& entry : proxy_.bypass) bypass.push_back(entry.c_str());
      if (!bypass.empty()) g_key_file_set_string_list(keys.get(), kProxyGroup, "bypass", bypass.data(), bypass.size());
    }
  }
  accounts_.save(keys.get());
  if (closeToTray_) g_key_file_set_boolean(keys.get(), kWindowGroup, "close-to-tray", TRUE);
  const std::string folder = std::filesystem::path(file_).parent_path().string();
  platform::GErrorHolder error;
  // The folder is made for the user alone. When that fails the save is not tried and `error` stays
  // empty, hence the fixed text in the warning. A failure is just logged: the new values stay in
  // force until the program ends.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
      !g_key_file_save_to_file(keys.get(), file_.c_str(), error.out()))  // a new file renamed over the old one
    platform::logWarning("cannot write settings file %s: %s", file_.c_str(), error ? error.message() : "no folder");
}

}  // namespace web
