#pragma once
// The skin's look ("MacOS" style) for the controls GTK draws itself: one style sheet for the
// screen, installed once, plus per-widget background colours.
#include <gtkmm/widget.h>

#include "ui/Colors.h"

namespace skin {

// The skin's two greys: the window background (RGB 231, 231, 231) and the frame (RGB 127, 127, 127).
inline constexpr ui::TColor kSkinGrey = 15198183;
inline constexpr ui::TColor kFrameGrey = 8355711;

// Called once per process, by the program's entry before its first window.
void installSkinStyle();
void applyBackground(Gtk::Widget& widget, ui::TColor color);

}  // namespace skin
