#pragma once
// The program's folders under the user's XDG base directories.
#include <string>

namespace platform {

std::string userDataFolder(const std::string& program);    // $XDG_DATA_HOME/<program>
std::string userCacheFolder(const std::string& program);   // $XDG_CACHE_HOME/<program>
std::string userConfigFolder(const std::string& program);  // $XDG_CONFIG_HOME/<program>

}  // namespace platform
