// What the find bar says of its matches as the user looks for a text and steps through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/find/FindPosition.h"

namespace {

// One thing that happens to the bar: a new text found `count` times, a step, nothing found, no text.
struct Event {
  // The kind comes first so that a step can be written as {Event::Next}, leaving the count at 0.
  // Only Found reads the count.
  enum Kind { Found, Next, Previous, NotFound, Clear } kind;
  unsigned count = 0;
};

// Plays the events on a new position and returns only the final text, so a row says nothing about
// the texts in between.
std::string after(const std::vector<Event>& events) {
  web::FindPosition position;
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Found:
        position.found(e.count);
        break;
      case Event::Next:
        position.movedNext();
        break;
      case Event::Previous:
        position.movedPrevious();
        break;
      case Event::NotFound:
        position.notFound();
        break;
      case Event::Clear:
        position.clear();
        break;
    }
  }
  return position.text();
}

TEST(FindPosition, CountsTheSelectedMatchAroundThePageEnds) {
  const Event next{Event::Next}, previous{Event::Previous};
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::string text;
  };
  // The position wraps at both ends. With 3 matches, three steps on go 1, 2, 3, 1, and two back
  // and one on go 1, 3, 2, 3. Steps after nothing was found leave that answer standing. Up to 1000
  // matches the position is exact; from 1001 the text only says there are more than 1000, whatever
  // the steps.
  const Case cases[] = {
      {"no text yet", {}, ""},
      {"a new text starts at its first match", {{Event::Found, 15}}, "第 1 项，共 15 项"},
      {"next", {{Event::Found, 15}, next, next}, "第 3 项，共 15 项"},
      {"back before the first is the last", {{Event::Found, 15}, previous}, "第 15 项，共 15 项"},
      {"on past the last is the first", {{Event::Found, 3}, next, next, next}, "第 1 项，共 3 项"},
      {"back and forth", {{Event::Found, 3}, previous, previous, next}, "第 3 项，共 3 项"},
      {"one match stays the one", {{Event::Found, 1}, next, previous}, "第 1 项，共 1 项"},
      {"a new text starts again at its first", {{Event::Found, 9}, next, next, {Event::Found, 4}}, "第 1 项，共 4 项"},
      {"nothing found", {{Event::Found, 9}, next, {Event::NotFound}}, "找不到"},
      {"a count of none is nothing found", {{Event::Found, 0}}, "找不到"},
      {"steps find nothing either", {{Event::NotFound}, next, previous}, "找不到"},
      {"found again after nothing", {{Event::NotFound}, {Event::Found, 2}, next}, "第 2 项，共 2 项"},
      {"the text emptied", {{Event::Found, 5}, next, {Event::Clear}}, ""},
      {"as many as the engine counts", {{Event::Found, 1000}, previous}, "第 1000 项，共 1000 项"},
      {"more than it counts", {{Event::Found, 1001}, next}, "超过 1000 项"},
      {"far more", {{Event::Found, 4294967295u}}, "超过 1000 项"},
  };
  // The description of the row is the failure message, as the rows have no tests of their own.
  for (const Case& c : cases) EXPECT_EQ(after(c.events), c.text) << c.what;
}

}  // namespace
