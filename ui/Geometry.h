#pragma once
// Design geometry of a control: its rectangle in the parent's client area and how it is aligned.

namespace ui {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align { None, Top, Bottom, Left, Right, Client };

}  // namespace ui
