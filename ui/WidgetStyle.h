#pragma once
// A style sheet of a widget's own (its colours, borders), over the desktop's theme.
#include <gtkmm/widget.h>

#include <string>

namespace ui {

// A sheet that does not parse leaves the widget as it was, with one line in the log.
void applyCss(Gtk::Widget& widget, const std::string& css);

}  // namespace ui
