#pragma once
// Keeps two copies of the program from using one profile (its data folder) at the same time: an
// exclusive lock on a file in the folder, held for the life of the object and released by the
// kernel however the process ends.
#include <string>

namespace platform {

class ProfileLock {
 public:
  // Creates the folder if needed and tries to take the lock; see held().
  explicit ProfileLock(const std::string& folder);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // False when another process holds the lock (or the folder cannot be written).
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
