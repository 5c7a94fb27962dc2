#pragma once
// A style sheet of one widget's own, over the screen's.
#include <gtkmm/widget.h>

#include <string>

namespace ui {

// A sheet that does not parse is logged and left out; the widget keeps the screen's look.
void applyCss(Gtk::Widget& widget, const std::string& css);

}  // namespace ui
