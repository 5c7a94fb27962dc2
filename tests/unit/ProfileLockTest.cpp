// The profile lock: one holder at a time, released when its holder goes.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ProfileLock.h"

namespace {

class ProfileLockTest : public testing::Test {
 protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("profile-lock-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    root = made;
    g_free(made);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::string root;
};

TEST_F(ProfileLockTest, OneHolderAtATimeUntilItGoes) {
  const std::string folder = root + "/not/yet/there";
  auto first = std::make_unique<platform::ProfileLock>(folder);
  ASSERT_TRUE(first->held());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  {
    const platform::ProfileLock second(folder);
    EXPECT_FALSE(second.held());
  }
  // A refused attempt leaves the holder's lock alone.
  EXPECT_FALSE(platform::ProfileLock(folder).held());
  first.reset();
  EXPECT_TRUE(platform::ProfileLock(folder).held());
}

TEST_F(ProfileLockTest, OtherProfilesAreIndependent) {
  const platform::ProfileLock a(root + "/a");
  const platform::ProfileLock b(root + "/b");
  EXPECT_TRUE(a.held());
  EXPECT_TRUE(b.held());
}

TEST_F(ProfileLockTest, AFolderThatCannotBeMadeIsNotHeld) {
  const std::string file = root + "/file";
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "x", 1, nullptr));
  EXPECT_FALSE(platform::ProfileLock(file + "/profile").held());
}

}  // namespace
