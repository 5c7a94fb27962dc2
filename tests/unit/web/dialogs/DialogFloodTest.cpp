// When a page's dialogs count as a loop the user may stop, and how the page is named in their title.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "web/dialogs/DialogFlood.h"
#include "web/dialogs/ScriptDialogs.h"

namespace {

using namespace std::chrono_literals;
using Clock = web::DialogFlood::Clock;

struct Step {
  Clock::duration opensAfterAnswer;  // since the previous dialog's answer
  bool offers;                       // the dialog offers to stop the page's dialogs
};

struct FloodCase {
  const char* name;
  std::vector<Step> steps;
};

class DialogFloodRun : public testing::TestWithParam<FloodCase> {};

TEST_P(DialogFloodRun, OffersTheStopFromTheThirdDialogOfAQuickRun) {
  web::DialogFlood flood;
  auto now = Clock::time_point{} + 1000s;
  int n = 0;
  for (const Step& step : GetParam().steps) {
    now += step.opensAfterAnswer;
    EXPECT_EQ(flood.opened(now), step.offers) << "dialog " << ++n;
    now += 20s;  // the user reads it: that does not break the run
    flood.answered(now);
  }
}

constexpr auto kGap = web::DialogFlood::kRunGap;

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogFloodRun,
    testing::Values(FloodCase{"LoopOffersFromTheThird", {{0s, false}, {0s, false}, {0s, true}, {0s, true}}},
                    FloodCase{"GapAtTheLimitStillCounts", {{0s, false}, {kGap, false}, {kGap, true}}},
                    FloodCase{"LongerGapStartsAnewRun",
                              {{0s, false}, {1s, false}, {kGap + 1ms, false}, {1s, false}, {1s, true}}},
                    FloodCase{"DialogsNowAndThenNeverOffer", {{0s, false}, {10s, false}, {10s, false}, {1h, false}}}),
    [](const testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

// The stop holds while the pages are of the stopped site, whatever the page does to load itself
// again; only a page of another site lifts it.
TEST(DialogFlood, StoppedWhileThePagesAreOfTheStoppedSite) {
  struct Case {
    const char* loaded;
    bool stopped;  // after it
  };
  const Case cases[] = {
      {"https://evil.com/flood", true},      // the page again (a reload)
      {"https://evil.com/other?x=1", true},  // another of its pages
      {"https://www.evil.com:8443/", true},  // another host of the same site
      {"about:blank", true},                 // a page of no site
      {"data:text/html,<script>alert(1)</script>", true},
      {"https://evil.com/", true},
      {"https://vendor.com/", false},  // another site: the user left
      {"https://evil.com/flood", false},
  };
  web::DialogFlood flood;
  EXPECT_FALSE(flood.stopped());
  flood.stop(web::siteOf("https://evil.com/flood"));
  EXPECT_TRUE(flood.stopped());
  for (const Case& c : cases) {
    flood.pageChanged(web::siteOf(c.loaded));
    EXPECT_EQ(flood.stopped(), c.stopped) << c.loaded;
  }
}

TEST(DialogFlood, TheSiteOfAnAddress) {
  const struct {
    const char* address;
    const char* site;
  } cases[] = {
      {"https://pay.vendor.com:8443/x", "https://vendor.com"},
      {"https://vendor.com/", "https://vendor.com"},
      {"http://vendor.com/", "http://vendor.com"},                    // another scheme, another site
      {"https://pay.vendor.example/", "https://pay.vendor.example"},  // no known suffix: the host
      {"https://a.b.shop.com.cn/", "https://shop.com.cn"},            // under a public suffix of two labels
      {"http://127.0.0.1:28926/second", "http://127.0.0.1"},
      {"http://localhost:8080/", "http://localhost"},
      {"about:blank", ""},
      {"data:text/html,x", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web::siteOf(c.address), c.site) << c.address;
}

TEST(DialogFlood, AReloadingLoopStaysOneRun) {
  // A page that reloads itself after each dialog is offered the stop all the same.
  web::DialogFlood flood;
  const auto t0 = Clock::time_point{} + 1000s;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(flood.opened(t0 + i * 1s));
    flood.answered(t0 + i * 1s);
    flood.pageChanged("https://evil.com");
  }
  EXPECT_TRUE(flood.opened(t0 + 2s));
}

TEST(ScriptDialogCaption, NamesThePagesHostAndAPortOtherThanTheSchemes) {
  const struct {
    const char* address;
    const char* caption;
  } cases[] = {
      {"http://127.0.0.1:28926/second", "127.0.0.1:28926 显示"},
      {"https://wx.shuolan.example/a?b=1", "wx.shuolan.example 显示"},
      {"https://Pay.Example.COM:443/", "pay.example.com 显示"},
      {"http://a.example:8080", "a.example:8080 显示"},
      {"about:blank", "此网页显示"},
      {"data:text/html,<p>x</p>", "此网页显示"},
      {"", "此网页显示"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::scriptDialogCaption(c.address), c.caption) << c.address;
}

}  // namespace
