#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
 public:
  explicit TempFolder(const char* pattern = "shuolan-test-XXXXXX") {
    gchar* made = g_dir_make_tmp(pattern, nullptr);
    EXPECT_NE(made, nullptr) << "no temporary folder";
    if (made) path_ = made;
    g_free(made);
  }
  ~TempFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
