#pragma once
// The skin's look ("MacOS" style) for the controls GTK draws itself: one style sheet for the
// screen, installed once, plus per-widget background colours.
#include <gtkmm/widget.h>

#include "Colors.h"

namespace ui {

// Called once per process, by the application object before its first window.
void installSkinStyle();
void applyBackground(Gtk::Widget& widget, TColor color);

}  // namespace ui
