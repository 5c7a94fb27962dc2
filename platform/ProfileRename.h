#pragma once
// Carries a user's profile over when the program's name changes: the data, cache and settings
// folders of the name it had before are renamed to the new name's, and its autostart entry, where
// the user had turned it on, is replaced by the new one. Without this a build under a new name
// would start logged out and with default settings.
#include <string>

#include "platform/Autostart.h"

namespace platform {

// Everything of one program name under the user's folders.
struct ProfilePlaces {
  std::string dataFolder;
  std::string cacheFolder;
  std::string configFolder;
  Autostart autostart;

  static ProfilePlaces forProgram(const std::string& program);  // the XDG folders; see UserFolders.h
};

enum class ProfileRename {
  NotNeeded,  // the new data folder is there, or the old one is not
  InUse,      // a copy under the old name holds its profile, or its lock cannot be taken (logged)
  Done,       // moved as far as possible; each folder moved and each one that could not is logged
};

// Call before the new profile's folder is created or locked. Renames within a file system only,
// never copying: a folder that cannot be renamed stays where it is, and the program starts with a
// fresh one.
ProfileRename renameProfile(const ProfilePlaces& from, const ProfilePlaces& to);

}  // namespace platform
