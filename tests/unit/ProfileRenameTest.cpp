// Taking over the profile of the program's earlier name: folders renamed only where the old data
// folder is there, the new one is not and no copy under the old name holds it; nothing is ever
// replaced, and the autostart entry follows only where the user had turned it on.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/ProfileLock.h"
#include "platform/ProfileRename.h"

namespace {

namespace fs = std::filesystem;
using platform::ProfileRename;

const std::string kInstalled = "[Desktop Entry]\nType=Application\nName=new\nExec=new\n";
// The user's entries under the old name, by what they say.
const std::map<std::string, std::string> kEntries = {
    {"on", "[Desktop Entry]\nType=Application\nName=old\nExec=old\n"},
    {"off", "[Desktop Entry]\nType=Application\nName=old\nExec=old\nHidden=true\n"},
    {"installed", kInstalled},
};

class ProfileRenameTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.path().empty()); }

  platform::ProfilePlaces places(const std::string& id) const {
    const fs::path r = root_.path();
    return {r / "data" / id, r / "cache" / id, r / "config" / id,
            platform::Autostart(r / "autostart" / (id + ".desktop"), {r / "apps" / (id + ".desktop")})};
  }

  // "data/Old/" is a folder holding a file that names it; "cache/New" a file; "autostart/x=on" an
  // autostart entry, turned on or off.
  void make(const std::string& entry) const {
    const fs::path r = root_.path();
    const auto equals = entry.find('=');
    if (equals != std::string::npos) {
      write(r / entry.substr(0, equals), kEntries.at(entry.substr(equals + 1)));
    } else if (entry.back() == '/') {
      write(r / entry / "marker", entry.substr(0, entry.size() - 1));
    } else {
      write(r / entry, "file");
    }
  }

  // Every file under the folders, as "path=contents" with entries by name; the lock files apart.
  std::vector<std::string> tree() const {
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root_.path())) {
      const std::string path = fs::relative(item.path(), root_.path()).string();
      if (!item.is_regular_file() || item.path().filename() == "instance.lock" || path.rfind("apps/", 0) == 0) continue;
      std::string text = contentsOf(item.path());
      for (const auto& [name, entry] : kEntries)
        if (text == entry) text = name;
      files.push_back(path + "=" + text);
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempFolder root_{"profile-rename-XXXXXX"};
};

TEST_F(ProfileRenameTest, MovesTheOldProfileOnlyWhereItIsFreeAndNothingStandsInTheWay) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    bool oldLocked;
    ProfileRename outcome;
    std::vector<std::string> after;
  };
  const std::vector<std::string> everythingOld = {"data/Old/", "cache/Old/", "config/Old/", "autostart/Old.desktop=on"};
  const Case cases[] = {
      {"only the old profile: all of it moves, the autostart entry becomes the new one",
       everythingOld,
       false,
       ProfileRename::Done,
       {"autostart/New.desktop=installed", "cache/New/marker=cache/Old", "config/New/marker=config/Old",
        "data/New/marker=data/Old"}},
      {"only an old data folder: nothing else is made up",
       {"data/Old/"},
       false,
       ProfileRename::Done,
       {"data/New/marker=data/Old"}},
      {"an autostart entry the user turned off stays as it is",
       {"data/Old/", "autostart/Old.desktop=off"},
       false,
       ProfileRename::Done,
       {"autostart/Old.desktop=off", "data/New/marker=data/Old"}},
      {"both profiles: the new one is in use, nothing moves",
       {"data/Old/", "config/Old/", "autostart/Old.desktop=on", "data/New/"},
       false,
       ProfileRename::NotNeeded,
       {"autostart/Old.desktop=on", "config/Old/marker=config/Old", "data/New/marker=data/New",
        "data/Old/marker=data/Old"}},
      {"neither profile: nothing is made", {}, false, ProfileRename::NotNeeded, {}},
      {"the old profile held by a running copy under the old name: nothing moves",
       everythingOld,
       true,
       ProfileRename::InUse,
       {"autostart/Old.desktop=on", "cache/Old/marker=cache/Old", "config/Old/marker=config/Old",
        "data/Old/marker=data/Old"}},
      {"a file where the old data folder should be is no profile",
       {"data/Old", "config/Old/"},
       false,
       ProfileRename::NotNeeded,
       {"config/Old/marker=config/Old", "data/Old=file"}},
      {"a file where the new data folder should be: nothing moves onto it",
       {"data/Old/", "data/New"},
       false,
       ProfileRename::NotNeeded,
       {"data/New=file", "data/Old/marker=data/Old"}},
      {"a file where a new folder should be: that folder stays, the others move",
       {"data/Old/", "cache/Old/", "config/Old/", "cache/New"},
       false,
       ProfileRename::Done,
       {"cache/New=file", "cache/Old/marker=cache/Old", "config/New/marker=config/Old", "data/New/marker=data/Old"}},
      {"a new settings folder already there: the old one stays beside it",
       {"data/Old/", "config/Old/", "config/New/"},
       false,
       ProfileRename::Done,
       {"config/New/marker=config/New", "config/Old/marker=config/Old", "data/New/marker=data/Old"}},
  };
  write(root_.path() / "apps/New.desktop", kInstalled);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& folder : {"data", "cache", "config", "autostart"}) fs::remove_all(root_.path() / folder);
    for (const auto& entry : c.before) make(entry);
    {
      // Locks belong to open files, so one taken here stands for the old program's.
      std::optional<platform::ProfileLock> running;
      if (c.oldLocked) {
        ASSERT_TRUE(running.emplace(places("Old").dataFolder).held());
      }
      EXPECT_EQ(platform::renameProfile(places("Old"), places("New")), c.outcome);
    }
    EXPECT_EQ(tree(), c.after);
  }
}

TEST_F(ProfileRenameTest, TheNewProfileCanBeLockedOnceMoved) {
  make("data/Old/");
  ASSERT_EQ(platform::renameProfile(places("Old"), places("New")), ProfileRename::Done);
  const platform::ProfileLock lock(places("New").dataFolder);
  EXPECT_TRUE(lock.held());
}

TEST_F(ProfileRenameTest, AnAutostartEntryThatCannotBeReplacedStays) {
  // No installed entry to write the new one from: the user's choice is kept under the old name.
  make("data/Old/");
  make("autostart/Old.desktop=on");
  EXPECT_EQ(platform::renameProfile(places("Old"), places("New")), ProfileRename::Done);
  EXPECT_EQ(tree(), (std::vector<std::string>{"autostart/Old.desktop=on", "data/New/marker=data/Old"}));
}

}  // namespace
