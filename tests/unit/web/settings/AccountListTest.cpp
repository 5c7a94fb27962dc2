// The accounts in the program's settings file: what is read from it (names, ids, order, damaged
// entries), what the user may name an account, and the ids the program makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/GLibPtr.h"
#include "tests/unit/TempFolder.h"
#include "web/settings/AccountList.h"
#include "web/settings/ClientSettings.h"

namespace {

using web::Account;
using web::AccountList;

// Counts repetitions, not bytes: one Chinese character takes three bytes in UTF-8, so 70 of them
// make 210 bytes. This lets the table test a limit that is counted in characters.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Reads a list from settings text as the program would from its file. Text that is not a valid key
// file fails the test at once, so damage in a case must lie in the values or group names, not in
// the syntax. The lines for the log are handed out only if the caller asks for them.
AccountList fromText(const std::string& text, std::vector<std::string>* problems = nullptr) {
  const platform::GKeyFilePtr keys(g_key_file_new());
  EXPECT_TRUE(g_key_file_load_from_data(keys.get(), text.c_str(), text.size(), G_KEY_FILE_NONE, nullptr)) << text;
  AccountList list;
  std::vector<std::string> found;
  list.load(keys.get(), found);
  if (problems) *problems = found;
  return list;
}

struct FileCase {
  const char* name;
  std::string text;
  std::vector<Account> accounts;  // after the first, unnamed one unless the file names it
  std::string firstName;
  std::string nextId;  // the id the next account made gets
  size_t problems;     // lines for the log
};

// The next id is the larger of the stored number and one above the highest id read. With next=2
// and a5 present it is a6; with next=9 and a2 it is a9. A stored -3 is ignored without a line for
// the log, giving a3 after a2. Ids that are left out, dropped entries and repaired names each
// count as one problem.
const std::vector<FileCase> kFiles = {
    {"NoAccounts", "[view]\nzoom=1\n", {}, "", "a1", 0},
    {"InFileOrder",
     "[accounts]\nnext=4\n[account a3]\nname=门店B\nopen=true\n[account a1]\nname=门店A\n",
     {{"a3", "门店B", true}, {"a1", "门店A", false}},
     "",
     "a4",
     0},
    {"FirstNamedAndNeverClosed",
     "[account main]\nname=总店\nopen=false\n[account a1]\nname=分店\n",
     {{"a1", "分店", false}},
     "总店",
     "a2",
     0},
    {"LongChineseNameKeptToItsLimit",
     "[account a1]\nname=" + repeated("店", 70) + "\n",
     {{"a1", repeated("店", web::kMaxAccountName), false}},
     "",
     "a2",
     1},
    {"ControlCharactersAndOverridesRemoved",
     "[account a1]\nname=\\t门店\xE2\x80\xAE"
     "A\\n\n",
     {{"a1", "门店A", false}},
     "",
     "a2",
     1},
    {"UnsafeIdsLeftOut",
     "[account ../a1]\nname=x\n[account a1/b]\nname=y\n[account .]\nname=z\n[account a01]\nname=w\n[account "
     "A1]\nname=v\n"
     "[account a2]\nname=ok\n",
     {{"a2", "ok", false}},
     "",
     "a3",
     5},
    {"MissingOrEmptyNameGetsOneFromItsNumber",
     "[account a7]\nopen=true\n[account a8]\nname=  \n",
     {{"a7", "账号7", true}, {"a8", "账号8", false}},
     "",
     "a9",
     2},
    {"DamagedOpenIsClosed", "[account a1]\nname=A\nopen=maybe\n", {{"a1", "A", false}}, "", "a2", 1},
    {"NextNeverBelowAnIdInUse", "[accounts]\nnext=2\n[account a5]\nname=A\n", {{"a5", "A", false}}, "", "a6", 0},
    {"NextAboveTheIdsKeptSoRemovedIdsAreNotMadeAgain",
     "[accounts]\nnext=9\n[account a2]\nname=A\n",
     {{"a2", "A", false}},
     "",
     "a9",
     0},
    {"DamagedNextIgnored", "[accounts]\nnext=-3\n[account a2]\nname=A\n", {{"a2", "A", false}}, "", "a3", 0},
};

class AccountFile : public testing::TestWithParam<FileCase> {};

TEST_P(AccountFile, ReadsAsExpected) {
  const FileCase& c = GetParam();
  std::vector<std::string> problems;
  AccountList list = fromText(c.text, &problems);
  // The first account is there whatever the file says, and always open: the file can name it, but
  // its open=false has no effect.
  std::vector<Account> expected{{web::kFirstAccount, c.firstName, true}};
  expected.insert(expected.end(), c.accounts.begin(), c.accounts.end());
  EXPECT_EQ(list.accounts(), expected);
  EXPECT_EQ(problems.size(), c.problems) << testing::PrintToString(problems);
  // Adding an account is how the next id is seen. It changes the list, so it comes after the
  // comparison.
  EXPECT_EQ(list.add("新的"), c.nextId);
}

// The case's name becomes part of the test's name, so it must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AccountFile, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(AccountIds, OnlyTheProgramsOwnAreFolderIds) {
  // An id is a small "a" and a number of one to nine digits without a leading zero. So a123456789
  // passes and a1234567890, with ten digits, does not. Nothing that could lead to another folder,
  // such as a slash or dots, gets through.
  for (const char* good : {"a1", "a9", "a123456789"}) EXPECT_TRUE(web::isAccountFolderId(good)) << good;
  for (const char* bad : {"", "a", "a0", "a01", "main", "a1/", "../a1", "a1 ", "b1", "a1234567890", "A1", "a-1"})
    EXPECT_FALSE(web::isAccountFolderId(bad)) << bad;
}

TEST(AccountNames, EmptyAndTakenNamesAreRefused) {
  AccountList list;
  const std::string a = list.add("门店A");
  // An empty answer means the name may be used; otherwise the answer is the sentence for the user.
  EXPECT_EQ(list.problemWith(""), "请输入账号的名称。");
  // Spaces, tabs and the invisible override character are removed before the name is judged, so a
  // name made only of them counts as empty.
  EXPECT_EQ(list.problemWith(" \t\xE2\x80\xAE "), "请输入账号的名称。");
  EXPECT_NE(list.problemWith(" 门店A "), "");
  EXPECT_NE(list.problemWith("默认账号"), "") << "the unnamed first account's label";
  // The second argument is the id of the account being renamed, which is left out of the search
  // for a name already taken.
  EXPECT_EQ(list.problemWith("门店A", a), "") << "an account keeps its own name on renaming";
  EXPECT_EQ(list.problemWith("门店B"), "");
  EXPECT_EQ(list.problemWith(std::string(300, 'x')), "") << "a long name is cut, not refused";
}

TEST(AccountNames, ShownNamesAreBounded) {
  EXPECT_EQ(web::shownAccountName("门店A"), "门店A");
  const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
  EXPECT_EQ(web::shownAccountName(twenty), twenty);
  // The limit is 20 characters, the ellipsis included: of 21 characters the first 19 are kept and
  // the ellipsis is the twentieth.
  EXPECT_EQ(web::shownAccountName(twenty + "多"), "一二三四五六七八九十一二三四五六七八九…");
}

TEST(AccountList, AddRenameRemoveNeverReuseAnId) {
  AccountList list;
  const std::string a = list.add("门店A"), b = list.add("门店B");
  EXPECT_EQ(a, "a1");
  EXPECT_EQ(b, "a2");
  // Renaming cleans the name as loading does, so the line break is gone.
  list.rename(a, "门店C\n");
  EXPECT_EQ(list.find(a)->name, "门店C");
  list.remove(b);
  list.remove(web::kFirstAccount);  // the program's own stays
  // The first account and a1 are left: a2 was removed, and removing the first account did nothing.
  EXPECT_EQ(list.accounts().size(), 2u);
  // a2 is free again but is not given out, so a new account cannot be mistaken for the removed
  // one.
  EXPECT_EQ(list.add("门店D"), "a3");
  EXPECT_EQ(list.label(web::kFirstAccount), "默认账号");
  list.rename(web::kFirstAccount, "总店");
  EXPECT_EQ(list.label(web::kFirstAccount), "总店");
}

class AccountSettings : public testing::Test {
 protected:
  std::string file() const { return (root_.path() / "settings.ini").string(); }
  testsupport::TempFolder root_{"shuolan-accounts-XXXXXX"};
};

TEST_F(AccountSettings, KeptWithTheOtherSettingsAcrossRuns) {
  {
    // The block ends the first settings object before the next one reads the file, as when the
    // program is closed and started again.
    web::ClientSettings settings(file(), web::SitePolicy{});
    settings.setZoom(1.5);
    // This is a copy, so the accounts added to it reach the settings only through setAccounts.
    AccountList list = settings.accounts();
    list.setOpen(list.add("门店A"), true);
    list.add("门店B");
    settings.setAccounts(list);
    settings.setCloseToTray(true);
  }
  web::ClientSettings again(file(), web::SitePolicy{});
  EXPECT_EQ(again.zoom(), 1.5);
  EXPECT_TRUE(again.closeToTray());
  // The entries are read by index below, so a wrong count must end the test here.
  ASSERT_EQ(again.accounts().accounts().size(), 3u);
  EXPECT_EQ(again.accounts().accounts()[1], (Account{"a1", "门店A", true}));
  EXPECT_EQ(again.accounts().accounts()[2], (Account{"a2", "门店B", false}));
  // A removed account's id is not made again after a restart either.
  AccountList list = again.accounts();
  list.remove("a2");
  again.setAccounts(list);
  // Only a1 is left in the file, so the highest id alone would give a2 again. The a3 can come only
  // from the stored next number. The file is read while the other settings object still exists, so
  // setAccounts must already have written it.
  AccountList reread = web::ClientSettings(file(), web::SitePolicy{}).accounts();
  EXPECT_EQ(reread.add("门店C"), "a3");
}

TEST_F(AccountSettings, NoAccountsWriteNoAccountGroups) {
  web::ClientSettings settings(file(), web::SitePolicy{});
  settings.setZoom(2.0);
  std::ifstream in(file());
  // The extra parentheses keep this from being parsed as the declaration of a function.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching for the bare word covers both the group with the next number and the groups of
  // single accounts.
  EXPECT_EQ(text.find("account"), std::string::npos) << text;
  EXPECT_FALSE(settings.closeToTray());
}

}  // namespace
