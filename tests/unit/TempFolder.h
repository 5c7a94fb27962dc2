#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/GLibPtr.h"

namespace testsupport {

class TempFolder {
 public:
  explicit TempFolder(const char* pattern = "shuolan-test-XXXXXX") {
    const platform::GCharPtr made(g_dir_make_tmp(pattern, nullptr));
    EXPECT_NE(made, nullptr) << "no temporary folder";
    if (made) path_ = made.get();
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code error;  // reported, not thrown: a destructor must not throw
    std::filesystem::remove_all(path_, error);
    if (error) ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when the folder could not be made.
  const std::filesystem::path& path() const { return path_; }
  // The path as text, for the tests that build names by joining strings.
  std::string text() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
