#pragma once
// Keeps two copies of the program from using one profile (its data folder) at the same time: an
// exclusive lock on a file in the folder, held for the life of the object and released by the
// kernel however the process ends.
#include <string>

namespace platform {

class ProfileLock {
 public:
  enum class Outcome {
    Held,           // this copy holds the lock
    HeldElsewhere,  // another process holds it
    Unusable,       // the folder or its lock file cannot be created or locked (logged with the reason)
  };

  // Creates the folder if needed and tries to take the lock; see outcome().
  explicit ProfileLock(const std::string& folder);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  Outcome outcome() const { return outcome_; }
  bool held() const { return outcome_ == Outcome::Held; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Unusable;
};

}  // namespace platform
