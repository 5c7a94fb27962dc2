// What the browser does when its web process dies.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "web/failures/CrashRecovery.h"
#include "web/failures/NavigationRefusals.h"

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

TEST(NavigationRefusals, AProcessEndedWhileANavigationWaitsForItsAnswerWasEndedForWhereItLed) {
  using Clock = web::NavigationRefusals::Clock;
  const auto t0 = Clock::time_point{} + 100s;
  const std::string page = "http://wx.example.com/", frame = "http://ads.example.org/a", file = "http://x.example/f";
  web::NavigationRefusals refusals;
  // Answered navigations are done with; a process that ends then crashed.
  refusals.decided(page, t0);
  refusals.answered(page);
  EXPECT_EQ(refusals.takeRefused(t0 + 1s), std::nullopt);
  // Still waiting when the process ends: the latest one that is recent enough is refused from now on.
  refusals.decided(frame, t0 + 10s);
  refusals.decided(file, t0 + 11s);
  EXPECT_EQ(refusals.takeRefused(t0 + 11s), file);
  EXPECT_TRUE(refusals.isRefused(file));
  EXPECT_FALSE(refusals.isRefused(frame));
  // Once taken, nothing waits: a crash right after is a crash.
  EXPECT_EQ(refusals.takeRefused(t0 + 12s), std::nullopt);
  // The fragment never reaches the server: an answer without it is that navigation's answer.
  refusals.decided(page + "#/orders", t0 + 13s);
  refusals.answered(page);
  EXPECT_EQ(refusals.takeRefused(t0 + 13s), std::nullopt);
  EXPECT_TRUE(refusals.isRefused(file + "#top"));
  // One that waited longer than an answer takes (a server that never answered) is no refusal.
  refusals.decided(frame, t0 + 20s);
  EXPECT_EQ(refusals.takeRefused(t0 + 20s + web::NavigationRefusals::kWait), std::nullopt);
  // A window the page opened knows what its opener's pages were refused, and adds to it.
  web::NavigationRefusals window;
  window.shareRefusedWith(refusals);
  EXPECT_TRUE(window.isRefused(file));
  window.decided(frame, t0 + 30s);
  ASSERT_EQ(window.takeRefused(t0 + 30s), frame);
  EXPECT_TRUE(refusals.isRefused(frame));
}

TEST(CrashRecovery, APageEndedForARefusedNavigationComesBackOnce) {
  web::CrashRecovery recovery;
  const auto t0 = web::CrashRecovery::Clock::time_point{} + 100s;
  EXPECT_EQ(recovery.onRefusedNavigation(t0), Action::Reload);
  EXPECT_EQ(recovery.onRefusedNavigation(t0 + 2s), Action::ShowErrorPage);
  // Counted apart from crashes: a crash after it still gets its reload.
  EXPECT_EQ(recovery.onCrash(t0 + 3s), Action::Reload);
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

}  // namespace
