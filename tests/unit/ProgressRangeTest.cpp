#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "ui/ProgressRange.h"

namespace {

struct StepCase {
  int min, max, step, start, steps, expected;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << "range " << c.min << ".." << c.max << " step " << c.step << " from " << c.start << ", " << c.steps << " steps";
}

class ProgressRangeStepping : public testing::TestWithParam<StepCase> {};

TEST_P(ProgressRangeStepping, StaysWithinTheRange) {
  const StepCase& c = GetParam();
  ui::ProgressRange range(c.min, c.max, c.step);
  range.setPosition(c.start);
  for (int i = 0; i < c.steps; ++i) range.stepIt();
  EXPECT_EQ(range.position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressRangeStepping,
    testing::Values(
        // The launcher's bar: 0..100 by 10, one step a second.
        StepCase{0, 100, 10, 0, 0, 0}, StepCase{0, 100, 10, 0, 1, 10}, StepCase{0, 100, 10, 0, 5, 50},
        StepCase{0, 100, 10, 0, 9, 90}, StepCase{0, 100, 10, 0, 10, 100}, StepCase{0, 100, 10, 0, 11, 100},
        StepCase{0, 100, 10, 0, 25, 100},
        // A step that does not divide the range stops at the maximum, not past it.
        StepCase{0, 100, 30, 0, 4, 100}, StepCase{0, 100, 30, 0, 3, 90},
        // Negative steps stop at the minimum.
        StepCase{0, 100, -30, 50, 1, 20}, StepCase{0, 100, -30, 50, 2, 0}, StepCase{0, 100, -30, 50, 5, 0},
        StepCase{-20, 20, -15, 0, 3, -20},
        // Steps so large that position + step leaves int.
        StepCase{0, INT_MAX, INT_MAX, INT_MAX - 1, 1, INT_MAX}, StepCase{0, INT_MAX, INT_MAX, 5, 3, INT_MAX},
        StepCase{INT_MIN, 0, INT_MIN, -1, 1, INT_MIN}, StepCase{INT_MIN, INT_MAX, INT_MIN, INT_MIN + 1, 2, INT_MIN}));

struct PositionCase {
  int min, max, set, expected;
};

void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << "range " << c.min << ".." << c.max << " set to " << c.set;
}

class ProgressRangePosition : public testing::TestWithParam<PositionCase> {};

TEST_P(ProgressRangePosition, IsClamped) {
  const PositionCase& c = GetParam();
  ui::ProgressRange range(c.min, c.max, 10);
  range.setPosition(c.set);
  EXPECT_EQ(range.position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressRangePosition,
                         testing::Values(PositionCase{0, 100, 50, 50}, PositionCase{0, 100, -5, 0},
                                         PositionCase{0, 100, 150, 100}, PositionCase{0, 100, INT_MIN, 0},
                                         PositionCase{0, 100, INT_MAX, 100}, PositionCase{10, 20, 0, 10},
                                         PositionCase{7, 7, 100, 7}));

TEST(ProgressRange, StartsAtItsMinimum) {
  ui::ProgressRange range(-5, 100, 10);
  EXPECT_EQ(range.position(), -5);
  EXPECT_EQ(range.min(), -5);
  EXPECT_EQ(range.max(), 100);
  EXPECT_EQ(range.step(), 10);
}

TEST(ProgressRange, RejectsMaximumBelowMinimum) {
  EXPECT_THROW(ui::ProgressRange(100, 0, 10), std::invalid_argument);
  EXPECT_THROW(ui::ProgressRange(1, 0, 1), std::invalid_argument);
  EXPECT_NO_THROW(ui::ProgressRange(5, 5, 1));
}

struct FractionCase {
  const char* name;
  int min, max, position;
  double expected;
};

class ProgressRangeFraction : public testing::TestWithParam<FractionCase> {};

TEST_P(ProgressRangeFraction, IsThePositionsShareOfTheRange) {
  const FractionCase& c = GetParam();
  ui::ProgressRange range(c.min, c.max, 1);
  range.setPosition(c.position);
  EXPECT_NEAR(range.fraction(), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressRangeFraction,
    testing::Values(FractionCase{"AtMinimum", 0, 100, 0, 0.0}, FractionCase{"PartWay", 0, 100, 30, 0.3},
                    FractionCase{"AtMaximum", 0, 100, 100, 1.0}, FractionCase{"NegativeMinimum", -50, 50, 0, 0.5},
                    FractionCase{"OffsetRange", 20, 40, 25, 0.25},
                    FractionCase{"EmptyRange", 7, 7, 7, 0.0},  // an empty range shows nothing done
                    // The widest ranges: their span does not fit in an int.
                    FractionCase{"WidestAtMinimum", INT_MIN, INT_MAX, INT_MIN, 0.0},
                    FractionCase{"WidestHalfWay", INT_MIN, INT_MAX, 0, 2147483648.0 / 4294967295.0},
                    FractionCase{"WidestAtMaximum", INT_MIN, INT_MAX, INT_MAX, 1.0},
                    FractionCase{"SpanBeyondInt", -2, INT_MAX, 0, 2.0 / (INT_MAX + 2.0)}),
    [](const testing::TestParamInfo<FractionCase>& info) { return std::string(info.param.name); });

}  // namespace
