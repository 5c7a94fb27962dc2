// Names of downloaded files, when a download counts as complete, and what the user is told.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/GLibPtr.h"
#include "tests/unit/TempFolder.h"
#include "web/downloads/DownloadNames.h"
#include "web/downloads/DownloadNotices.h"
#include "web/downloads/DownloadSaver.h"

namespace {

// Checks a download from its suggested name to the words the user reads. Suggested names are
// cleaned and cut to a byte limit, numbered for a second copy, and given a partial path beside the
// target; then the received bytes and engine errors are turned into a problem text, which is empty
// when there is nothing to report, and outcomes and running downloads into sentences. Most tests
// are tables whose limits count bytes of UTF-8, not characters, so long names are built by
// repeating a one-byte or three-byte piece.
std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// What every name the function makes must be, whatever came in.
void expectUsableName(const std::string& name, std::size_t maxBytes) {
  EXPECT_LE(name.size(), maxBytes) << name;
  EXPECT_TRUE(g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) << name;
  EXPECT_EQ(name.find('/'), std::string::npos) << name;
  // Steps by whole characters, not bytes, so that control characters above ASCII such as U+0085,
  // which takes two bytes in UTF-8, are found too.
  for (const gchar* p = name.c_str(); *p; p = g_utf8_next_char(p)) EXPECT_FALSE(g_unichar_iscntrl(g_utf8_get_char(p)));
  // These two entries stand for the folder itself and its parent, so neither can name a file.
  EXPECT_NE(name, ".");
  EXPECT_NE(name, "..");
  EXPECT_FALSE(name.empty());
}

// The extension is kept and the stem gives way, cut only between characters. With 300 three-byte
// characters and ".xlsx" at 255 bytes, 250 are left for the stem, which holds 83 characters (249
// bytes), 254 in all. At 143 bytes, ".docx" leaves 138, exactly 46 characters. Spaces that the cut
// leaves at the end of the stem go as well.
TEST(DownloadNames, HostileAndOverlongSuggestionsBecomeOneFileNameTheFileSystemTakes) {
  const std::string han = "报";  // three bytes of UTF-8
  struct Case {
    const char* what;
    std::string suggested;
    std::size_t maxBytes;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "report.xlsx", 255, "report.xlsx"},
      {"Chinese", "月度报表.xlsx", 255, "月度报表.xlsx"},
      {"traversal", "../../etc/passwd", 255, ".._.._etc_passwd"},
      {"absolute path", "/etc/passwd", 255, "_etc_passwd"},
      {"control characters", "a\nb\tc\r\x7f.txt", 255, "a_b_c__.txt"},
      {"C1 control character", "a\u0085b.txt", 255, "a_b.txt"},
      {"invalid UTF-8", "bad\xff\xfe.txt", 255, "bad\uFFFD\uFFFD.txt"},
      {"surrounding spaces", "  report.txt\t", 255, "report.txt"},
      {"empty", "", 255, "download"},
      {"only spaces", "   ", 255, "download"},
      {"dot", ".", 255, "download"},
      {"dot dot", "..", 255, "download"},
      {"exactly the limit", repeat("a", 250) + ".xlsx", 255, repeat("a", 250) + ".xlsx"},
      {"300 characters", repeat("a", 295) + ".xlsx", 255, repeat("a", 250) + ".xlsx"},
      {"300 Chinese characters, cut between characters", repeat(han, 300) + ".xlsx", 255, repeat(han, 83) + ".xlsx"},
      {"two-part extension", repeat("b", 300) + ".tar.gz", 255, repeat("b", 248) + ".tar.gz"},
      {"no extension", repeat("c", 300), 255, repeat("c", 255)},
      // Appended, not `"d." + repeat(...)`: GCC 12 takes that form here for an overlapping copy (-Wrestrict).
      {"an ending too long for an extension", std::string("d.").append(repeat("e", 300)), 255,
       std::string("d.").append(repeat("e", 253))},
      {"a hidden file's name is no extension", std::string(".").append(repeat("f", 300)), 255,
       std::string(".").append(repeat("f", 254))},
      {"spaces before the cut extension", repeat("g", 10) + repeat(" ", 300) + ".pdf", 255, repeat("g", 10) + ".pdf"},
      {"smaller file-system limit", repeat(han, 100) + ".docx", 143, repeat(han, 46) + ".docx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = web::safeFileName(c.suggested, c.maxBytes);
    EXPECT_EQ(name, c.expected);
    // Repeats the general rules on every row, so a wrong expectation in the table cannot let an
    // unusable name pass.
    expectUsableName(name, c.maxBytes);
  }
}

// The number takes its room from the stem, never from the extension. For the long name, " (12)"
// and ".xlsx" need 5 bytes each, which leaves 245 of 255: 81 characters (243 bytes) fit, and an
// 82nd would make 256. The dot that starts ".profile" does not begin an extension, so the number
// goes at the end.
TEST(DownloadNames, OtherNamesAreNumberedBeforeTheExtensionWithinTheLimit) {
  const std::string longName = repeat("报", 83) + ".xlsx";  // 254 bytes
  struct Case {
    std::string name;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"report.xlsx", 1, "report (1).xlsx"},           {"report", 2, "report (2)"},
      {"data.tar.gz", 1, "data (1).tar.gz"},           {".profile", 3, ".profile (3)"},
      {longName, 12, repeat("报", 81) + " (12).xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = web::numberedFileName(c.name, c.n);
    EXPECT_EQ(name, c.expected);
    expectUsableName(name, web::kNameMaxBytes);
  }
}

class PartialPath : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on to make files under
  // an empty folder path.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  static void make(const std::string& path) { std::ofstream(path) << "someone else's"; }
  testsupport::TempFolder folder_{"shuolan-partial-XXXXXX"};
  // Must stay declared after folder_, since members are initialized in that order and this one
  // reads it.
  const std::string dir_ = folder_.text();
};

// Each name found taken is then made on disk, so the next call has to move on: ".part", ".1.part",
// ".2.part". The target itself need not exist.
TEST_F(PartialPath, IsAFreeNameBesideTheTarget) {
  const std::string target = dir_ + "/report.txt";
  EXPECT_EQ(web::partialPathFor(target), target + ".part");
  make(target + ".part");
  EXPECT_EQ(web::partialPathFor(target), target + ".1.part");
  make(target + ".1.part");
  EXPECT_EQ(web::partialPathFor(target), target + ".2.part");
}

// The engine adds its suffix to the partial name while it writes, so the stem is cut further than
// ".part" alone would need. 79 characters and ".part" are 242 bytes; with ".1.part" they are 244,
// which still leaves 11 of 255 for the suffix.
TEST_F(PartialPath, LeavesRoomForTheEnginesSuffixAndSkipsItsFiles) {
  const std::string name = repeat("报", 85);  // 255 bytes
  const std::string target = dir_ + "/" + name;
  const std::string engine(web::kEngineDownloadSuffix);
  std::string partial = web::partialPathFor(target);
  EXPECT_EQ(partial, dir_ + "/" + repeat("报", 79) + ".part");
  // Only the suffixed file is made, not the plain partial one, so the step to ".1.part" below
  // shows that the engine's file alone makes a name taken.
  make(partial + engine);  // the file system takes the engine's name for it
  partial = web::partialPathFor(target);
  EXPECT_EQ(partial, dir_ + "/" + repeat("报", 79) + ".1.part");
  make(partial + engine);
  // An ofstream that cannot create its file says nothing, so the existence check is what proves
  // that the longer numbered name fits too.
  EXPECT_TRUE(g_file_test((partial + engine).c_str(), G_FILE_TEST_EXISTS));
}

TEST(DownloadCompleteness, OnlyAWholeFileFromASuccessfulAnswerIsComplete) {
  struct Case {
    const char* what;
    guint status;
    // In promised, 0 means that no length was given, so it is not compared with received. A status
    // of 0 is an answer without HTTP, as for data: and blob: addresses.
    guint64 promised, received;
    bool encoded;
    const char* problem;  // a part of the user's words; nullptr: complete
  };
  const Case cases[] = {
      {"every byte promised", 200, 1000, 1000, false, nullptr},
      {"no length promised (chunked)", 200, 0, 5000, false, nullptr},
      {"a data: or blob: file", 0, 0, 300, false, nullptr},
      {"a range", 206, 1000, 1000, false, nullptr},
      {"cut short", 200, 5'000'000, 2'600'000, false, "只收到 2.6\u00a0MB，应有 5.0\u00a0MB"},
      {"nothing arrived", 200, 1000, 0, false, "文件不完整"},
      {"compressed: the length on the wire says nothing of the file", 200, 1000, 400, true, nullptr},
      {"not found", 404, 0, 0, false, "HTTP 404"},
      {"server error with a body", 500, 120, 120, false, "HTTP 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The status counts before the length: the 500 row has all of its 120 bytes and still fails.
    // For an encoded answer the lengths are not compared, so 400 bytes of 1000 pass.
    const std::string problem = web::missingData(c.status, c.promised, c.received, c.encoded);
    if (!c.problem)
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(DownloadCompleteness, EngineFailuresInTheUsersWords) {
  struct Case {
    GQuark domain;
    int code;
    const char* expected;
  };
  const Case cases[] = {
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER, ""},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, "网络连接中断，文件没有下载完"},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION, "无法写入所选的文件夹"},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, "网络连接中断，文件没有下载完"},
  };
  for (const auto& c : cases) {
    // A fresh holder for each row, because GLib expects an error to be unset before it is filled.
    platform::GErrorHolder error;
    g_set_error_literal(error.out(), c.domain, c.code, "x");
    // The domain and code choose the words; the engine's own message, "x" here, does not reach the
    // user. A cancel by the user gives an empty text.
    EXPECT_EQ(web::failureReason(error.get()), c.expected) << c.code;
  }
}

TEST(DownloadNotices, NameTheFileAndWhatBecameOfIt) {
  web::DownloadOutcome saved{"/home/u/下载/report.xlsx", "", {}};
  const auto done = web::downloadNotice(saved);
  EXPECT_EQ(done.title, "下载完成");
  EXPECT_EQ(done.body, "“report.xlsx”已保存到 /home/u/下载。");

  web::DownloadOutcome failed{"/home/u/下载/report.xlsx", "网络连接中断，文件没有下载完", {}};
  const auto notSaved = web::downloadNotice(failed);
  EXPECT_EQ(notSaved.title, "下载失败");
  EXPECT_EQ(notSaved.body, "“report.xlsx”没有保存：网络连接中断，文件没有下载完。");

  // U+202E makes the text after it display from right to left, so this name would look as if it
  // ended in "xlsx". The notice drops the mark and the real ending, ".exe", stays readable.
  web::DownloadOutcome reordering{"/home/u/下载/report\u202Exslx.exe", {}, {}};
  EXPECT_EQ(web::downloadNotice(reordering).body, "“reportxslx.exe”已保存到 /home/u/下载。");
}

// One download is named with its share, 450 of 1000 bytes giving 45%, or with the bytes received
// when no size was promised. Several are counted and named without progress, and after the third
// name 等 stands for the rest.
TEST(DownloadNotices, TheExitQuestionNamesTheRunningDownloads) {
  using R = web::RunningDownload;
  struct Case {
    std::vector<R> running;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{R{"report.xlsx", 450, 1000}}, "正在下载“report.xlsx”（45%），退出将中断下载。"},
      {{R{"stream.bin", 2'600'000, 0}}, "正在下载“stream.bin”（已收到 2.6\u00a0MB），退出将中断下载。"},
      {{R{"a.txt", 1, 2}, R{"b.txt", 0, 0}}, "正在下载 2 个文件：“a.txt”、“b.txt”，退出将中断下载。"},
      {{R{"a", 1, 2}, R{"b", 1, 2}, R{"c", 1, 2}, R{"d", 1, 2}},
       "正在下载 4 个文件：“a”、“b”、“c”等，退出将中断下载。"},
      // A name from the server cannot reorder the question around it.
      {{R{"report\u202Exslx.exe", 1, 2}}, "正在下载“reportxslx.exe”（50%），退出将中断下载。"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::runningDownloadsNote(c.running), c.expected);
  // The second argument replaces the word for what would interrupt the download, 退出 by default.
  EXPECT_EQ(web::runningDownloadsNote({R{"a.txt", 1, 2}}, "退出登录"), "正在下载“a.txt”（50%），退出登录将中断下载。");
}

// The share is rounded down, so 999 of 1000 bytes is 99% and 100% waits for the last byte. When
// more arrives than was promised, both the share and the received amount stop at the promised
// size. Sizes use decimal units: 262144 bytes is 262.1 kB.
TEST(DownloadNotices, TheStripSaysHowFarEachDownloadIs) {
  using R = web::RunningDownload;
  struct Case {
    R download;
    std::string expected;
  };
  const Case cases[] = {
      {R{"report.xlsx", 0, 520'000}, "0%（0 bytes / 520.0\u00a0kB）"},
      {R{"report.xlsx", 262'144, 524'288}, "50%（262.1\u00a0kB / 524.3\u00a0kB）"},
      {R{"report.xlsx", 999, 1000}, "99%（999 bytes / 1.0\u00a0kB）"},
      // A server that sends more than it promised: never past the whole.
      {R{"report.xlsx", 2000, 1000}, "100%（1.0\u00a0kB / 1.0\u00a0kB）"},
      // No size promised: what came so far.
      {R{"stream.bin", 54'300'000, 0}, "已收到 54.3\u00a0MB"},
      {R{"stream.bin", 0, 0}, "已收到 0 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::downloadProgressText(c.download), c.expected);
  EXPECT_EQ(web::moreDownloadsText(2), "另有 2 个文件正在下载");
}

}  // namespace
