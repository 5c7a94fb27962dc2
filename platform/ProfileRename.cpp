#include "platform/ProfileRename.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"
#include "platform/ProfileLock.h"
#include "platform/UserFolders.h"

namespace platform {
namespace {

bool isFolder(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// One folder: renamed only where nothing stands at the new name. RENAME_NOREPLACE keeps a folder a
// concurrent start has just made from being replaced; where the file system cannot do that,
// rename(2) still never replaces a folder with contents or a file.
void renameFolder(const std::string& from, const std::string& to) {
  if (!isFolder(from)) return;
  if (exists(to)) {
    logWarning("profile: %s not moved: %s is already there", from.c_str(), to.c_str());
    return;
  }
  int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) result = ::rename(from.c_str(), to.c_str());
  if (result != 0) {
    logWarning("profile: cannot move %s to %s: %s", from.c_str(), to.c_str(), std::strerror(errno));
    return;
  }
  logMessage("profile: moved %s to %s", from.c_str(), to.c_str());
}

// The entry the desktop starts at login: the new one is written from the installed desktop entry
// before the old one goes, so a failure leaves the user's choice as it was.
void replaceAutostart(const Autostart& from, const Autostart& to) {
  if (!from.enabled()) return;
  if (to.enable() == Autostart::Outcome::Done) from.disable();
}

}  // namespace

ProfilePlaces ProfilePlaces::forProgram(const std::string& program) {
  return {userDataFolder(program), userCacheFolder(program), userConfigFolder(program),
          Autostart::forDesktopId(program)};
}

ProfileRename renameProfile(const ProfilePlaces& from, const ProfilePlaces& to) {
  if (from.dataFolder == to.dataFolder || exists(to.dataFolder) || !isFolder(from.dataFolder))
    return ProfileRename::NotNeeded;
  // The old program's own lock, held while everything moves and released on return, before the new
  // name's lock is taken: the lock file moves with the folder, and flock(2) sets one open of the
  // file against another even within one process.
  const ProfileLock lock(from.dataFolder);
  if (!lock.held()) {
    logWarning("profile: %s not moved: %s", from.dataFolder.c_str(),
               lock.outcome() == ProfileLock::Outcome::HeldElsewhere ? "the program is running under its old name"
                                                                     : "its lock cannot be taken");
    return ProfileRename::InUse;
  }
  renameFolder(from.dataFolder, to.dataFolder);
  renameFolder(from.cacheFolder, to.cacheFolder);
  renameFolder(from.configFolder, to.configFolder);
  replaceAutostart(from.autostart, to.autostart);
  return ProfileRename::Done;
}

}  // namespace platform
