// The profile lock: one holder at a time, released when its holder goes; a folder that cannot be
// used is told apart from a lock another copy holds.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TempFolder.h"
#include "platform/ProfileLock.h"

namespace {

using Outcome = platform::ProfileLock::Outcome;

class ProfileLockTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path().empty()); }
  testsupport::TempFolder folder{"profile-lock-XXXXXX"};
  const std::string root = folder.text();
};

TEST_F(ProfileLockTest, OneHolderAtATimeUntilItGoes) {
  const std::string folder = root + "/not/yet/there";
  auto first = std::make_unique<platform::ProfileLock>(folder);
  ASSERT_EQ(first->outcome(), Outcome::Held);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  {
    // Locks belong to open files, so a second one in this process stands for another copy.
    const platform::ProfileLock second(folder);
    EXPECT_EQ(second.outcome(), Outcome::HeldElsewhere);
    EXPECT_FALSE(second.held());
  }
  // A refused attempt leaves the holder's lock alone.
  EXPECT_EQ(platform::ProfileLock(folder).outcome(), Outcome::HeldElsewhere);
  first.reset();
  EXPECT_TRUE(platform::ProfileLock(folder).held());
}

TEST_F(ProfileLockTest, OtherProfilesAreIndependent) {
  const platform::ProfileLock a(root + "/a");
  const platform::ProfileLock b(root + "/b");
  EXPECT_TRUE(a.held());
  EXPECT_TRUE(b.held());
}

TEST_F(ProfileLockTest, AFolderThatCannotBeUsedIsNotTakenForAnotherCopy) {
  // Ways a folder fails even for root, who may write anywhere.
  const std::string file = root + "/file";
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "x", 1, nullptr));
  std::filesystem::create_directories(root + "/folder-with-odd-lock/instance.lock");
  struct Case {
    const char* what;
    std::string folder;
  };
  const Case cases[] = {
      {"a file in the way of the folder", file},
      {"a file in the way of a parent", file + "/share/profile"},
      {"the lock file cannot be opened", root + "/folder-with-odd-lock"},
  };
  for (const Case& c : cases) {
    const platform::ProfileLock lock(c.folder);
    EXPECT_EQ(lock.outcome(), Outcome::Unusable) << c.what;
    EXPECT_FALSE(lock.held()) << c.what;
  }
}

}  // namespace
