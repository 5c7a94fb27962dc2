// The placement rules alone, without widgets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/AlignLayout.h"

namespace ui {
// Readable failures.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.left << "," << r.top << "," << r.width << "," << r.height << "}";
}
}  // namespace ui

namespace {

using ui::Align;
using ui::Rect;
using P = ui::AlignLayout::Placement;

// One row of the table. Entry i of expected is the answer for entry i of children, so both lists
// must have the same length and order.
struct LayoutCase {
  // Becomes the end of the test's full name, so it must be unique in the suite and made of
  // letters, digits and underscores; gtest refuses others.
  const char* name;
  // Each placement is a design rectangle, an alignment and an optional third value. A false there
  // marks a hidden child; leaving it out means the child is shown.
  std::vector<P> children;
  // The inset is taken off all four edges before anything is placed. With 100 by 50 and inset 2
  // the free area starts as {2,2,96,46}; bands of 10 at the top and bottom then leave the client
  // {2,12,96,26}.
  int width, height, inset;
  // Kept in the children's order, not in the order of placing. In ClientFillsWhatTheBandsLeave the
  // client is listed first, yet its height of 75 is known only after the bands have taken 10 and
  // 15 from 100.
  std::vector<Rect> expected;
};

class Arrange : public testing::TestWithParam<LayoutCase> {};

// The two vectors are compared whole, so a missing or surplus rectangle fails as well as a wrong
// one. On failure gtest finds PrintTo through the namespace of Rect, which is why that function
// must stay in ui.
TEST_P(Arrange, PlacesEachChild) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(ui::AlignLayout::arrange(c.children, c.width, c.height, c.inset), c.expected);
}

// The main window's client area: title bar, menu band, header band, status bar, then the
// watermark and the browser both filling what is left.
LayoutCase mainWindow(int w, int h) {
  // Any width but 789 gets the second name, so another call with a new width would clash with it.
  // The top bands add up to 20 + 29 + 79 = 128. At 1280 by 800 the status bar starts at 781 and
  // both client children get a height of 800 - 128 - 19 = 653: a client does not use up the area,
  // so the second one gets the same rectangle.
  return {w == 789 ? "MainWindowAtDesignSize" : "MainWindowOnA1280x800Screen",
          {{{0, 0, 789, 20}, Align::Top},
           {{0, 20, 789, 29}, Align::Top},
           {{0, 49, 789, 79}, Align::Top},
           {{0, 756, 789, 19}, Align::Bottom},
           {{0, 128, 789, 628}, Align::Client},
           {{0, 128, 789, 628}, Align::Client}},
          w,
          h,
          0,
          {{0, 0, w, 20},
           {0, 20, w, 29},
           {0, 49, w, 79},
           {0, h - 19, w, 19},
           {0, 128, w, h - 128 - 19},
           {0, 128, w, h - 128 - 19}}};
}

// Bands are cut off the free area one by one. In the left and right case the left edge moves to 30
// and then 50 while the right edge moves to 160, leaving the client 110 wide. A child with
// Align::None is neither moved nor clipped, even at x 752 in an area 456 wide. When bands of 80
// and 40 overfill a height of 100 they overlap, and the client's height stops at 0. A hidden child
// keeps its left and top but gets no size, and its room goes to the rest: 1024 - 79 = 945.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arrange,
    testing::Values(
        LayoutCase{"TopBandsStackInOrder",
                   {{{0, 0, 10, 20}, Align::Top}, {{0, 20, 50, 30}, Align::Top}},
                   200,
                   100,
                   0,
                   {{0, 0, 200, 20}, {0, 20, 200, 30}}},
        LayoutCase{"BottomBandsStackFromTheBottom",
                   {{{0, 81, 10, 19}, Align::Bottom}, {{0, 71, 10, 10}, Align::Bottom}},
                   200,
                   100,
                   0,
                   {{0, 81, 200, 19}, {0, 71, 200, 10}}},
        LayoutCase{"ClientFillsWhatTheBandsLeave",
                   {{{0, 0, 9, 9}, Align::Client}, {{0, 0, 0, 10}, Align::Top}, {{0, 0, 0, 15}, Align::Bottom}},
                   200,
                   100,
                   0,
                   {{0, 10, 200, 75}, {0, 0, 200, 10}, {0, 85, 200, 15}}},
        LayoutCase{"ClientAloneFillsEverything", {{{3, 4, 5, 6}, Align::Client}}, 320, 240, 0, {{0, 0, 320, 240}}},
        LayoutCase{"RightBandAgainstTheRightEdgeBelowTopBands",
                   {{{0, 0, 0, 10}, Align::Top}, {{500, 1, 288, 77}, Align::Right}, {{0, 0, 0, 0}, Align::Client}},
                   789,
                   100,
                   0,
                   {{0, 0, 789, 10}, {501, 10, 288, 90}, {0, 10, 501, 90}}},
        LayoutCase{"LeftAndRightBandsNarrowTheClient",
                   {{{0, 0, 30, 0}, Align::Left},
                    {{0, 0, 40, 0}, Align::Right},
                    {{0, 0, 20, 0}, Align::Left},
                    {{0, 0, 0, 0}, Align::Client}},
                   200,
                   100,
                   0,
                   {{0, 0, 30, 100}, {160, 0, 40, 100}, {30, 0, 20, 100}, {50, 0, 110, 100}}},
        LayoutCase{"NoneKeepsItsDesignRectangle",
                   {{{0, 0, 0, 20}, Align::Top}, {{224, 118, 129, 82}, Align::None}, {{752, 24, 177, 19}, Align::None}},
                   456,
                   323,
                   0,
                   {{0, 0, 456, 20}, {224, 118, 129, 82}, {752, 24, 177, 19}}},
        // The header band: a one-pixel bevel, the logo at the left, the title where it was designed.
        LayoutCase{"InsetShrinksTheFreeArea",
                   {{{1, 1, 105, 77}, Align::Left}, {{112, 24, 264, 33}, Align::None}, {{0, 0, 0, 0}, Align::Client}},
                   456,
                   79,
                   1,
                   {{1, 1, 105, 77}, {112, 24, 264, 33}, {106, 1, 349, 77}}},
        LayoutCase{"InsetAppliesToEveryEdge",
                   {{{0, 0, 0, 10}, Align::Top}, {{0, 0, 0, 10}, Align::Bottom}, {{0, 0, 0, 0}, Align::Client}},
                   100,
                   50,
                   2,
                   {{2, 2, 96, 10}, {2, 38, 96, 10}, {2, 12, 96, 26}}},
        // Bands taller than the area leave the client empty rather than negative.
        LayoutCase{"OverfullBandsLeaveAnEmptyClient",
                   {{{0, 0, 0, 80}, Align::Top}, {{0, 0, 0, 40}, Align::Bottom}, {{0, 0, 0, 0}, Align::Client}},
                   100,
                   100,
                   0,
                   {{0, 0, 100, 80}, {0, 60, 100, 40}, {0, 80, 100, 0}}},
        LayoutCase{"NoChildren", {}, 100, 100, 0, {}},
        // A page shown full screen: the window's bands are hidden and the browser takes their room.
        LayoutCase{"HiddenBandsLeaveTheirRoomToTheOthers",
                   {{{0, 0, 789, 20}, Align::Top, false},
                    {{0, 20, 789, 79}, Align::Top},
                    {{0, 0, 30, 0}, Align::Left, false},
                    {{0, 756, 789, 19}, Align::Bottom, false},
                    {{0, 128, 789, 628}, Align::Client}},
                   1280,
                   1024,
                   0,
                   {{0, 0, 0, 0}, {0, 0, 1280, 79}, {0, 0, 0, 0}, {0, 756, 0, 0}, {0, 79, 1280, 945}}},
        mainWindow(789, 775), mainWindow(1280, 800)),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The original platform aligns by kind first (top bands, then bottom, left, right, then the
// client), so top and bottom bands always span the full width, whatever the list order.
TEST(AlignLayoutArrange, TopAndBottomBandsSpanTheWidthEvenWhenListedAfterSideBands) {
  // The side bands come first on purpose. Placed in list order, the left band would get the full
  // height as {0,0,30,100} and the top band would be squeezed to {30,0,140,10}.
  const std::vector<P> children{{{0, 10, 30, 80}, Align::Left},
                                {{170, 10, 30, 80}, Align::Right},
                                {{0, 0, 200, 10}, Align::Top},
                                {{0, 90, 200, 10}, Align::Bottom},
                                {{30, 10, 140, 80}, Align::Client}};
  // These equal the design rectangles, so the case also shows that a layout which already fits its
  // area comes out unchanged.
  const std::vector<Rect> expected{
      {0, 10, 30, 80}, {170, 10, 30, 80}, {0, 0, 200, 10}, {0, 90, 200, 10}, {30, 10, 140, 80}};
  // The inset is left to its default here; the expected bands touch every edge, so that default
  // has to be 0.
  EXPECT_EQ(ui::AlignLayout::arrange(children, 200, 100), expected);
}

}  // namespace
