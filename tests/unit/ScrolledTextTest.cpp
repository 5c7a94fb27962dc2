// How a text of any size is shown so that no line of it takes long to lay out, and copied as it came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ScrolledText.h"

namespace {

TEST(ScrolledText, LongRunsAreShownBrokenAndCopiedWhole) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
    std::vector<std::size_t> breaks;
  };
  const Case cases[] = {
      {"short lines stay", "abc\nde\n", "abc\nde\n", {}},
      {"a run of exactly the bound stays", "abcd\nabcd", "abcd\nabcd", {}},
      {"a longer run is broken after every bound", "abcdefghij", "abcd\nefgh\nij", {4, 9}},
      {"each line counts on its own", "abc\nabcdef", "abc\nabcd\nef", {8}},
      {"characters, not bytes", "订单管理系统", "订单管理\n系统", {4}},
      {"empty", "", "", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> breaks;
    EXPECT_EQ(ui::withShortRuns(c.text, 4, breaks), c.shown) << c.what;
    EXPECT_EQ(breaks, c.breaks) << c.what;
    EXPECT_EQ(ui::withoutAddedBreaks(c.shown, 0, breaks), c.text) << c.what;
  }
  // A selection from the middle: its own line breaks stay, the added ones go.
  std::vector<std::size_t> breaks;
  const std::string shown = ui::withShortRuns("abcdefghij\nxy", 4, breaks);  // "abcd\nefgh\nij\nxy"
  EXPECT_EQ(ui::withoutAddedBreaks(shown.substr(2, 11), 2, breaks), "cdefghij\n");
}

}  // namespace
