#pragma once
// A panel: a rectangle of its own colour holding aligned child controls.
#include "ui/AlignLayout.h"
#include "ui/Control.h"

namespace ui {

class Panel : public Control {
 public:
  Panel(std::string name, Rect design, TColor color, int bevel = 0);
  Gtk::Widget& widget() override { return layout_; }
  AlignLayout& layout() { return layout_; }

 private:
  AlignLayout layout_;
};

}  // namespace ui
