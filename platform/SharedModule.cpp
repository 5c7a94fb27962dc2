/*
 * Loads a module from a list of candidate paths and looks up its symbols by name. A candidate that
 * fails to load does not end the search; its error is collected and thrown only if no later one
 * loads.
 */
#include "platform/SharedModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

namespace platform {

void SharedModule::Close::operator()(void* handle) const {
  if (handle) dlclose(handle);  // RTLD_NODELETE keeps the code mapped
}

SharedModule::SharedModule(const std::vector<std::string>& paths) {
  std::string errors;
  for (const auto& path : paths) {
    if (!std::filesystem::exists(path)) continue;
    // RTLD_NOW resolves undefined functions here, so a missing one fails the load instead of a
    // later call.
    handle_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (handle_) {
      path_ = path;
      return;
    }
    const char* why = dlerror();
    errors += std::string(why ? why : path) + "; ";
  }
  throw std::runtime_error("cannot load the program module: " + (errors.empty() ? "not installed" : errors));
}

void* SharedModule::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_.get(), name);
  if (!address) throw std::runtime_error(std::string("the module ") + path_ + " lacks " + name);
  return address;
}

std::string programDirectory() {
  std::error_code ec;
  // With the error code, a failed read yields "." instead of an exception.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

}  // namespace platform
