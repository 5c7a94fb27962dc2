/*
 * Joins the program's name to GLib's per-user base directories. The paths are only put together
 * here, not created, and an absolute name would replace the base.
 */
#include "platform/UserFolders.h"

#include <glib.h>

#include <filesystem>

namespace platform {

std::string userDataFolder(const std::string& program) {
  return (std::filesystem::path(g_get_user_data_dir()) / program).string();
}

std::string userCacheFolder(const std::string& program) {
  return (std::filesystem::path(g_get_user_cache_dir()) / program).string();
}

std::string userConfigFolder(const std::string& program) {
  return (std::filesystem::path(g_get_user_config_dir()) / program).string();
}

}  // namespace platform
