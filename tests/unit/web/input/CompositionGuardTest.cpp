// What of an input method's answers reaches the page once the program has ended a composition for a
// reload: nothing until the user types again, whichever way the input method answers the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/input/CompositionGuard.h"

namespace {

// What happens, in order: the input method's preedit with text ('P') or emptied ('e'), the program
// ending the composition ('D'), a key reaching the input method ('K'), the next page loaded ('L').
bool reachesPageAfter(const std::string& events) {
  web::CompositionGuard guard;
  for (char e : events) {
    switch (e) {
      case 'P':
        guard.preeditChanged(true);
        break;
      case 'e':
        guard.preeditChanged(false);
        break;
      case 'D':
        guard.discard();
        break;
      case 'K':
        guard.keyToInputMethod();
        break;
      case 'L':
        guard.pageLoaded();
        break;
      default:
        ADD_FAILURE() << "unknown event " << e;
    }
  }
  return guard.reachesPage();
}

struct Case {
  const char* name;
  const char* events;
  bool reachesPage;
};

class CompositionGuardCases : public testing::TestWithParam<Case> {};

TEST_P(CompositionGuardCases, DecidesWhetherTheInputMethodReachesThePage) {
  EXPECT_EQ(reachesPageAfter(GetParam().events), GetParam().reachesPage) << GetParam().events;
}

INSTANTIATE_TEST_SUITE_P(
    Events, CompositionGuardCases,
    testing::Values(Case{"Typing", "PPP", true}, Case{"Committed", "PPe", true},
                    // The reset answered at once (XIM, fcitx): its commit and empty preedit are dropped.
                    Case{"ResetAnsweredAtOnce", "PPDe", false},
                    // ibus answers later; a preedit of keys typed before the reload may still come first.
                    Case{"LatePreeditOfTheOldComposition", "PDP", false}, Case{"LateAnswer", "PDPe", false},
                    // The user composes anew once the old preedit has gone, or types a key the page sees.
                    Case{"NewCompositionAfterTheOldEnded", "PDeP", true}, Case{"KeyToTheInputMethod", "PDK", true},
                    // Nothing shown on the page (XIM drawing its own preedit): the first preedit is a new one.
                    Case{"NoPreeditOnThePage", "DP", true}, Case{"NextPageLoaded", "PDL", true},
                    Case{"DiscardedTwice", "PDDP", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CompositionGuard, ComposingOnlyWhileThePageShowsIt) {
  web::CompositionGuard guard;
  EXPECT_FALSE(guard.composing());
  guard.preeditChanged(true);
  EXPECT_TRUE(guard.composing());
  guard.discard();
  EXPECT_FALSE(guard.composing()) << "a discarded composition is not the page's";
  guard.keyToInputMethod();
  EXPECT_TRUE(guard.composing()) << "the input method still shows a preedit, now the user's";
  guard.preeditChanged(false);
  EXPECT_FALSE(guard.composing());
}

}  // namespace
