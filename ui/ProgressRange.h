#pragma once
// Range, position and step of a progress bar. Positions stay within the range: a step never passes
// the maximum (nor the minimum for a negative step).
namespace ui {

class ProgressRange {
 public:
  ProgressRange(int min, int max, int step);

  int min() const { return min_; }
  int max() const { return max_; }
  int position() const { return position_; }
  int step() const { return step_; }
  double fraction() const;

  void setPosition(int position);
  void stepIt();

 private:
  int min_, max_, step_;
  int position_;
};

}  // namespace ui
