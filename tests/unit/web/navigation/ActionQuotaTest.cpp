// What a page may do per user action: one window per action from the start, and a download only
// just after an action, once.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "web/navigation/ActionQuota.h"

namespace {

using namespace std::chrono_literals;
using Clock = web::ActionQuota::Clock;

enum class Do { Act, Renew, Spend };

struct Step {
  Clock::duration after;  // since the start
  Do what;
  bool availableBefore;  // whether the quota was there just before the step
};

struct QuotaCase {
  const char* name;
  bool timed;  // 5 s after the action, as downloads
  std::vector<Step> steps;
  bool availableAtEnd;
};

class ActionQuotaRun : public testing::TestWithParam<QuotaCase> {};

TEST_P(ActionQuotaRun, GivesOnePerActionWithinItsTime) {
  const QuotaCase& c = GetParam();
  web::ActionQuota quota = c.timed ? web::ActionQuota(5s) : web::ActionQuota();
  const auto start = Clock::time_point{} + 1000s;
  Clock::duration last{};
  for (const Step& step : c.steps) {
    EXPECT_EQ(quota.available(start + step.after), step.availableBefore) << "at " << step.after.count();
    if (step.what == Do::Act) quota.onUserAction(start + step.after);
    if (step.what == Do::Renew) quota.renew(start + step.after);
    if (step.what == Do::Spend) quota.spend();
    last = step.after;
  }
  EXPECT_EQ(quota.available(start + last + 1ms), c.availableAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionQuotaRun,
    testing::Values(
        // A window: one before any action (the engine asks for the user's gesture itself), then one per action.
        QuotaCase{
            "WindowsOnePerAction", false, {{0s, Do::Spend, true}, {1s, Do::Act, false}, {2s, Do::Spend, true}}, false},
        QuotaCase{"WindowsDoNotExpire", false, {{0s, Do::Act, true}, {3600s, Do::Spend, true}}, false},
        // A download: none before the user used the page, however long the page waits.
        QuotaCase{"DownloadsNeedAnAction", true, {{0s, Do::Spend, false}, {60s, Do::Spend, false}}, false},
        QuotaCase{"DownloadJustAfterTheAction", true, {{0s, Do::Act, false}, {4900ms, Do::Spend, true}}, false},
        QuotaCase{"DownloadAtTheEdgeOfItsTime", true, {{0s, Do::Act, false}, {5s, Do::Spend, true}}, false},
        QuotaCase{"DownloadTooLongAfter", true, {{0s, Do::Act, false}, {5001ms, Do::Spend, false}}, false},
        // Thirty downloads from one click: the first asks, the rest find the quota spent.
        QuotaCase{"OneDownloadPerAction",
                  true,
                  {{0s, Do::Act, false}, {10ms, Do::Spend, true}, {20ms, Do::Spend, false}},
                  false},
        // A download whose server took its time: its answer came long after the action, but for it.
        QuotaCase{"RenewedWhenTheAnswerComes",
                  true,
                  {{0s, Do::Act, false}, {30s, Do::Renew, false}, {31s, Do::Spend, true}},
                  false},
        QuotaCase{"ASpentQuotaIsNotRenewed",
                  true,
                  {{0s, Do::Act, false}, {1s, Do::Spend, true}, {2s, Do::Renew, false}},
                  false},
        QuotaCase{"NoRenewalWithoutAnAction", true, {{0s, Do::Renew, false}}, false},
        QuotaCase{"AnotherActionAnotherDownload",
                  true,
                  {{0s, Do::Act, false}, {1s, Do::Spend, true}, {2s, Do::Act, false}},
                  true}),
    [](const testing::TestParamInfo<QuotaCase>& info) { return info.param.name; });

TEST(ActionQuota, TellsTheFirstRefusalSinceEachAction) {
  web::ActionQuota quota(5s);
  EXPECT_TRUE(quota.firstRefusal());
  EXPECT_FALSE(quota.firstRefusal());  // a loop of refusals: one line
  quota.onUserAction();
  EXPECT_TRUE(quota.firstRefusal());
  EXPECT_FALSE(quota.firstRefusal());
}

}  // namespace
