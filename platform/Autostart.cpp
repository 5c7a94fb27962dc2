#include "platform/Autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "platform/SharedModule.h"

namespace platform {
namespace {

constexpr const char* kGroup = G_KEY_FILE_DESKTOP_GROUP;

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

// Whether the key is there and false; a missing or malformed key is not a "false" the desktop heeds.
bool isFalse(GKeyFile* keys, const char* key) {
  GErrorHolder error;
  const gboolean value = g_key_file_get_boolean(keys, kGroup, key, error.out());
  return !error && !value;
}

}  // namespace

Autostart::Autostart(std::string entryPath, std::vector<std::string> installedEntries)
    : entryPath_(std::move(entryPath)), installedEntries_(std::move(installedEntries)) {}

Autostart Autostart::forDesktopId(const std::string& desktopId) {
  namespace fs = std::filesystem;
  if (!isPlainFileName(desktopId)) {
    logWarning("desktop id \"%s\" is not a file name: no autostart entry", desktopId.c_str());
    return Autostart("", {});
  }
  const std::string file = desktopId + ".desktop";
  // The program's own installed entry first (bin/../share/applications, or in the deepin / UOS
  // store's layout /opt/apps/<id>/files/bin/../../entries/applications), then the system's data
  // folders; the user's own menu entries are not copied into what runs at every login.
  const fs::path prefix = fs::path(programDirectory()).parent_path();
  std::vector<std::string> installed{prefix / "share/applications" / file,
                                     prefix.parent_path() / "entries/applications" / file};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir; ++dir)
    installed.push_back(fs::path(*dir) / "applications" / file);
  return Autostart(fs::path(g_get_user_config_dir()) / "autostart" / file, std::move(installed));
}

std::string Autostart::installedEntry() const {
  for (const auto& path : installedEntries_)
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  return {};
}

bool Autostart::enabled() const {
  if (entryPath_.empty()) return false;
  const GKeyFilePtr keys(g_key_file_new());
  if (!g_key_file_load_from_file(keys.get(), entryPath_.c_str(), G_KEY_FILE_NONE, nullptr)) return false;
  const bool hidden = g_key_file_get_boolean(keys.get(), kGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr);
  return !hidden && !isFalse(keys.get(), "X-GNOME-Autostart-enabled");
}

Autostart::Outcome Autostart::enable() const {
  const std::string source = installedEntry();
  if (entryPath_.empty() || source.empty()) {
    logWarning("start at login: no installed desktop entry to copy");
    return Outcome::NotInstalled;
  }
  gchar* contents = nullptr;
  gsize length = 0;
  GErrorHolder error;
  if (!g_file_get_contents(source.c_str(), &contents, &length, error.out())) {
    logWarning("start at login: cannot read %s: %s", source.c_str(), error.message());
    return Outcome::NotInstalled;
  }
  const GCharPtr text(contents);
  // The copy is the installed file as it is, once it has proved to be a desktop entry.
  const GKeyFilePtr keys(g_key_file_new());
  if (!g_key_file_load_from_data(keys.get(), text.get(), length, G_KEY_FILE_NONE, error.out()) ||
      !g_key_file_has_group(keys.get(), kGroup)) {
    logWarning("start at login: %s is not a desktop entry%s%s", source.c_str(), error ? ": " : "", error.message());
    return Outcome::NotInstalled;
  }
  const std::string folder = std::filesystem::path(entryPath_).parent_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    logWarning("start at login: cannot create %s: %s", folder.c_str(), std::strerror(errno));
    return Outcome::NotWritten;
  }
  // Written beside the entry and renamed over it: the desktop never reads half a file.
  if (!g_file_set_contents(entryPath_.c_str(), text.get(), static_cast<gssize>(length), error.out())) {
    logWarning("start at login: cannot write %s: %s", entryPath_.c_str(), error.message());
    return Outcome::NotWritten;
  }
  logMessage("start at login: %s written from %s", entryPath_.c_str(), source.c_str());
  return Outcome::Done;
}

Autostart::Outcome Autostart::disable() const {
  if (entryPath_.empty()) return Outcome::Done;
  if (g_unlink(entryPath_.c_str()) != 0 && errno != ENOENT) {
    logWarning("start at login: cannot remove %s: %s", entryPath_.c_str(), std::strerror(errno));
    return Outcome::NotWritten;
  }
  logMessage("start at login: %s removed", entryPath_.c_str());
  return Outcome::Done;
}

}  // namespace platform
