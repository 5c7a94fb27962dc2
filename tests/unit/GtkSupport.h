#pragma once
// Helpers for the tests that create widgets.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/messagedialog.h>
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

// What a message box showed.
struct Seen {
  bool shown = false;
  std::string title, text;
  bool modal = false;
  Gtk::Window* transientFor = nullptr;
  std::vector<std::string> buttons;  // labels of the visible buttons, in order
  std::string defaultButton;         // the one Enter presses
};

// Waits for the box to open, notes what it shows, then presses the button labelled `press`
// (or closes the box when `press` is empty).
inline sigc::connection answerWhenShown(Seen& seen, std::string press) {
  return Glib::signal_timeout().connect(
      [&seen, press] {
        const auto dialogs = toplevelsOf<Gtk::MessageDialog>();
        if (dialogs.empty() || !dialogs.front()->get_mapped()) return true;
        Gtk::MessageDialog& box = *dialogs.front();
        seen.shown = true;
        seen.title = box.get_title();
        seen.text = box.property_text().get_value();
        seen.modal = box.get_modal();
        seen.transientFor = box.get_transient_for();
        if (auto* byDefault = dynamic_cast<Gtk::Button*>(box.get_default_widget()))
          seen.defaultButton = byDefault->get_label();
        Gtk::Button* target = nullptr;
        for (auto* button : buttonsOf(box)) {
          if (!button->get_visible()) continue;
          seen.buttons.push_back(button->get_label());
          if (button->get_label() == press) target = button;
        }
        if (press.empty()) {
          box.close();  // as the window manager's close does
        } else if (target) {
          target->clicked();
        } else {
          ADD_FAILURE() << "no button \"" << press << "\"";
          box.response(Gtk::RESPONSE_DELETE_EVENT);
        }
        return false;
      },
      20);
}

}  // namespace testsupport
