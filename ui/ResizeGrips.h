#pragma once
// Thin areas along an undecorated window's edges and corners that start the window manager's
// resize: a skinned frame has no system border to grab. They are input-only windows of the
// toplevel, which take the pointer but never paint. (Widgets over the content would: a strip they
// repaint over a web view whose first frame has not come yet is taken by the engine for the whole
// frame, and the page stays grey until it changes.)
#include <gdkmm/window.h>
#include <gtkmm/window.h>

#include <array>

namespace ui {

class ResizeGrips : public sigc::trackable {  // its handlers go with it
 public:
  explicit ResizeGrips(Gtk::Window& window);
  ~ResizeGrips();
  ResizeGrips(const ResizeGrips&) = delete;
  ResizeGrips& operator=(const ResizeGrips&) = delete;

 private:
  struct Grip {
    Gdk::WindowEdge edge;
    const char* cursor;
    Glib::RefPtr<Gdk::Window> window;
  };

  void create();
  void destroy();
  // Lays the grips along the window's edges and keeps them above the content's windows.
  void place();
  void onAllocate(Gtk::Allocation&) { place(); }
  bool onMapped(GdkEventAny*);
  bool onPress(GdkEventButton* event);
  bool onStateChange(GdkEventWindowState* event);

  Gtk::Window& window_;
  std::array<Grip, 8> grips_;
  bool active_ = true;  // not while the window is maximised or full screen
};

}  // namespace ui
