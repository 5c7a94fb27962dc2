#include "platform/ProfileLock.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"

namespace platform {

ProfileLock::ProfileLock(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    logWarning("cannot create the data folder %s: %s", folder.c_str(), std::strerror(errno));
    return;
  }
  const std::string path = folder + "/instance.lock";
  // Close-on-exec: the engine's helper processes must not keep the lock after the program ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    logWarning("cannot open the lock file %s: %s", path.c_str(), std::strerror(errno));
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    // Only a lock another process holds means another copy; anything else (no locks on this
    // file system, no memory for one) is a folder the program cannot use.
    if (error == EWOULDBLOCK) {
      outcome_ = Outcome::HeldElsewhere;
    } else {
      logWarning("cannot lock %s: %s", path.c_str(), std::strerror(error));
    }
    return;
  }
  fd_ = fd;
  outcome_ = Outcome::Held;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace platform
