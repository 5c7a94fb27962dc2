// The autostart entry: written from the installed desktop entry, removed, and read back as the
// desktop reads it; failures leave the disk as it was.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"
#include "platform/Autostart.h"

namespace {

namespace fs = std::filesystem;
using platform::Autostart;
using Outcome = Autostart::Outcome;

// Ends with a newline and has a single group, so a line appended to it, such as Hidden=true, still
// belongs to [Desktop Entry]. The translated name and the comment line have to survive the copy
// byte for byte.
const std::string kEntry =
    "[Desktop Entry]\nType=Application\nName=示例\nName[zh_CN]=示例营销软件\nExec=shuolan\n# kept as it is\n";

// Binary mode keeps the comparison exact. A file that cannot be opened gives an empty string
// rather than an error, so compare the result with text that is not empty.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the missing parent folders and replaces a file that is already there. The stream is a
// temporary, so the file is flushed and closed before the function returns.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class AutostartEntry : public testing::Test {
 protected:
  // Looks first where nothing is installed, then in the prefix.
  Autostart autostart() const {
    // Enabling can succeed only if a missing first candidate does not end the search.
    return Autostart(entry_, {root_.path() / "missing/example.Client.desktop", installed_});
  }

  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in order of declaration.
  testsupport::TempFolder root_{"autostart-XXXXXX"};
  fs::path entry_ = root_.path() / "config/autostart/example.Client.desktop";
  fs::path installed_ = root_.path() / "prefix/share/applications/example.Client.desktop";
};

TEST_F(AutostartEntry, IsTheInstalledEntryAsItIsThenGoneAgain) {
  write(installed_, kEntry);
  // The same object is asked before and after each change, so its answers have to come from the
  // disk and not from a remembered state.
  const Autostart a = autostart();
  EXPECT_FALSE(a.enabled());
  ASSERT_EQ(a.enable(), Outcome::Done);
  EXPECT_EQ(contentsOf(entry_), kEntry);  // the folder made on the way
  EXPECT_TRUE(a.enabled());
  // Written again over an entry that is there: still the installed one.
  write(entry_, "[Desktop Entry]\nType=Application\nName=old\nExec=old\n");
  ASSERT_EQ(a.enable(), Outcome::Done);
  EXPECT_EQ(contentsOf(entry_), kEntry);

  ASSERT_EQ(a.disable(), Outcome::Done);
  EXPECT_FALSE(fs::exists(entry_));
  EXPECT_FALSE(a.enabled());
  EXPECT_EQ(a.disable(), Outcome::Done) << "removing what is not there is no failure";
}

// An entry counts as enabled when it can be read as a desktop entry and neither Hidden=true nor
// X-GNOME-Autostart-enabled=false turns it off.
TEST_F(AutostartEntry, CountsAsTheDesktopCountsIt) {
  struct Case {
    const char* what;
    std::string text;
    bool enabled;
  };
  const Case cases[] = {
      {"an entry", kEntry, true},
      {"hidden", kEntry + "Hidden=true\n", false},
      {"not hidden", kEntry + "Hidden=false\n", true},
      {"turned off for GNOME", kEntry + "X-GNOME-Autostart-enabled=false\n", false},
      {"turned on for GNOME", kEntry + "X-GNOME-Autostart-enabled=true\n", true},
      {"not a desktop entry", "this is not a key file\n", false},
  };
  for (const Case& c : cases) {
    // Overwrites the entry of the case before, so no case depends on another.
    write(entry_, c.text);
    EXPECT_EQ(autostart().enabled(), c.enabled) << c.what;
  }
}

TEST_F(AutostartEntry, NothingInstalledToCopyWritesNothing) {
  const struct {
    const char* what;
    const char* installed;  // nullptr: no file
  } cases[] = {{"no installed entry", nullptr}, {"an installed file that is no desktop entry", "Exec=x\n"}};
  for (const auto& c : cases) {
    // Clears what an earlier case left; removing a missing file is no error. The second file
    // exists but has no group header, and it gives the same outcome as no file at all.
    fs::remove(installed_);
    if (c.installed) write(installed_, c.installed);
    EXPECT_EQ(autostart().enable(), Outcome::NotInstalled) << c.what;
    EXPECT_FALSE(fs::exists(entry_)) << c.what;
  }
}

TEST_F(AutostartEntry, AFolderThatCannotBeMadeIsReportedAndNothingChanges) {
  write(installed_, kEntry);
  // A plain file takes the folder's name, so making the folder fails whatever rights the user
  // running the test has.
  write(entry_.parent_path().parent_path() / "autostart", "a file where the folder should be");
  EXPECT_EQ(autostart().enable(), Outcome::NotWritten);
  EXPECT_FALSE(autostart().enabled());
  EXPECT_EQ(contentsOf(entry_.parent_path()), "a file where the folder should be");
}

TEST(Autostart, TheDesktopIdNamesOneFileInTheUsersAutostartFolder) {
  const Autostart a = Autostart::forDesktopId("example.shuolan.client");
  EXPECT_EQ(a.entryPath(), (fs::path(g_get_user_config_dir()) / "autostart/example.shuolan.client.desktop").string());
  for (const char* id : {"../example", "a/b", ".hidden", ""}) {
    const Autostart none = Autostart::forDesktopId(id);
    EXPECT_EQ(none.entryPath(), "") << id;
    EXPECT_FALSE(none.enabled()) << id;
    EXPECT_EQ(none.enable(), Outcome::NotInstalled) << id;
  }
}

}  // namespace
