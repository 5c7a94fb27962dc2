#include "ui/ProgressRange.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

ProgressRange::ProgressRange(int min, int max, int step) : min_(min), max_(max), step_(step), position_(min) {
  if (max < min) throw std::invalid_argument("progress range maximum below its minimum");
}

double ProgressRange::fraction() const {
  // In double: the span of a range over the whole int domain does not fit in an int.
  return max_ == min_
             ? 0.0
             : (static_cast<double>(position_) - min_) / (static_cast<double>(max_) - static_cast<double>(min_));
}

void ProgressRange::setPosition(int position) {
  position_ = std::clamp(position, min_, max_);
}

void ProgressRange::stepIt() {
  // Summed wide so that a large step cannot overflow before it is clamped.
  position_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(position_) + step_, min_, max_));
}

}  // namespace ui
