#pragma once
// A shared module of the program loaded at run time (dlopen). Modules hold C++ code whose objects
// may outlive the handle, so a loaded module is never unmapped.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class SharedModule {
 public:
  // Loads the first of `paths` that exists; throws std::runtime_error with the loader's message.
  explicit SharedModule(const std::vector<std::string>& paths);
  // The address of an exported symbol; throws when it is missing.
  void* symbol(const char* name) const;
  const std::string& path() const { return path_; }

 private:
  struct Close {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Close> handle_;
  std::string path_;
};

// The directory of the running program (from /proc/self/exe).
std::string programDirectory();

}  // namespace platform
