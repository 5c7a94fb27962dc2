// What the browser does when its web process dies, and where downloads are written meanwhile.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "web/CrashRecovery.h"
#include "web/Downloads.h"

namespace {

using Action = web::CrashRecovery::Action;
using namespace std::chrono_literals;

TEST(CrashRecovery, ReloadsOnceThenStopsWhenCrashesRepeatWithinTheWindow) {
  web::CrashRecovery recovery;
  const auto t0 = web::CrashRecovery::Clock::time_point{} + 100s;
  EXPECT_EQ(recovery.onCrash(t0), Action::Reload);
  EXPECT_EQ(recovery.onCrash(t0 + 3s), Action::ShowErrorPage);
  // Still inside the window of the previous crash: no reload loop.
  EXPECT_EQ(recovery.onCrash(t0 + 9s), Action::ShowErrorPage);
}

TEST(CrashRecovery, CrashesFarApartEachReload) {
  web::CrashRecovery recovery;
  const auto t0 = web::CrashRecovery::Clock::time_point{} + 100s;
  EXPECT_EQ(recovery.onCrash(t0), Action::Reload);
  EXPECT_EQ(recovery.onCrash(t0 + web::CrashRecovery::kWindow), Action::Reload);
  EXPECT_EQ(recovery.onCrash(t0 + 3 * web::CrashRecovery::kWindow), Action::Reload);
}

TEST(CrashPage, RetryLinkIsTheEscapedWebAddress) {
  const std::string html = web::crashPageHtml("http://a.example/x?q=\"><script>alert(1)</script>&b=1");
  EXPECT_NE(html.find("href=\"http://a.example/x?q=&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;b=1\""),
            std::string::npos)
      << html;
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("重试"), std::string::npos);
}

TEST(CrashPage, NoRetryLinkForOtherSchemes) {
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", ""}) {
    const std::string html = web::crashPageHtml(address);
    EXPECT_EQ(html.find("href="), std::string::npos) << address;
    EXPECT_EQ(html.find("javascript:"), std::string::npos) << address;
  }
}

TEST(PartialPath, IsAFreeNameBesideTheTarget) {
  gchar* made = g_dir_make_tmp("shuolan-partial-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  g_free(made);
  const std::string target = dir + "/report.txt";
  EXPECT_EQ(web::partialPathFor(target), target + ".part");
  std::ofstream(target + ".part") << "someone else's";
  EXPECT_EQ(web::partialPathFor(target), target + ".1.part");
  std::ofstream(target + ".1.part") << "and another";
  EXPECT_EQ(web::partialPathFor(target), target + ".2.part");
  for (const char* suffix : {".part", ".1.part"}) g_unlink((target + suffix).c_str());
  g_rmdir(dir.c_str());
}

}  // namespace
