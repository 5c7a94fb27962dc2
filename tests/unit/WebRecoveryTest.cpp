// What the browser does when its web process dies.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "web/CrashRecovery.h"

namespace {

using Action = web::CrashRecovery::Action;
using namespace std::chrono_literals;

// The times are passed in, so the test never waits. The crashes come at 0 s, 3 s and 9 s, which
// puts the last one 6 s after the one before it.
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
  // A gap of exactly kWindow already counts as outside the window; the next gap is twice as long.
  EXPECT_EQ(recovery.onCrash(t0 + web::CrashRecovery::kWindow), Action::Reload);
  EXPECT_EQ(recovery.onCrash(t0 + 3 * web::CrashRecovery::kWindow), Action::Reload);
}

// The address holds a quote and a tag that would end the href attribute and start a script if they
// were copied as they are.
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
    // The refused address may not appear as plain text either, at least not with its javascript:
    // prefix.
    EXPECT_EQ(html.find("javascript:"), std::string::npos) << address;
  }
}

}  // namespace
