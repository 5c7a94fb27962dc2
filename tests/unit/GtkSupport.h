#pragma once
// Helpers for the tests that create widgets.
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "LoopSupport.h"

namespace testsupport {

// Every button under `widget`, internal children included.
inline void collectButtons(Gtk::Widget& widget, std::vector<Gtk::Button*>& out) {
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) out.push_back(button);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    gtk_container_forall(
        container->gobj(),
        [](GtkWidget* child, gpointer data) {
          collectButtons(*Glib::wrap(child), *static_cast<std::vector<Gtk::Button*>*>(data));
        },
        &out);
}

inline std::vector<Gtk::Button*> buttonsOf(Gtk::Widget& widget) {
  std::vector<Gtk::Button*> out;
  collectButtons(widget, out);
  return out;
}

// The open toplevels of the given kind.
template <class T>
std::vector<T*> toplevelsOf() {
  std::vector<T*> out;
  for (auto* w : Gtk::Window::list_toplevels())
    if (auto* t = dynamic_cast<T*>(w)) out.push_back(t);
  return out;
}

}  // namespace testsupport
