#pragma once
// The progress-bar control: a GTK progress bar driven by a clamped range.
#include <gtkmm/progressbar.h>

#include "ui/Control.h"
#include "ui/ProgressRange.h"

namespace ui {

class ProgressBar : public Control {
 public:
  ProgressBar(std::string name, int min, int max, int step);
  Gtk::Widget& widget() override { return bar_; }

  int position() const { return range_.position(); }
  void setPosition(int position);
  void stepIt();
  const ProgressRange& range() const { return range_; }

 private:
  void sync();

  ProgressRange range_;
  Gtk::ProgressBar bar_;
};

}  // namespace ui
