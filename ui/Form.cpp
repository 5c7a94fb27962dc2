#include "ui/Form.h"

#include <gdkmm/cursor.h>

#include "ui/Application.h"

namespace ui {

Form::Form(std::string name, const FormSettings& settings)
    : Component(std::move(name)), settings_(settings), client_(settings.clientWidth, settings.clientHeight) {
  window_.set_decorated(false);
  window_.set_role(settings_.role);
  window_.set_name(this->name());
  if (auto* app = Application::current()) app->adopt(window_);
  client_.setBackground(settings_.color);
  if (settings_.resizable) {
    window_.set_default_size(settings_.clientWidth, settings_.clientHeight);
    window_.set_size_request(settings_.minWidth, settings_.minHeight);
  } else {
    window_.set_resizable(false);
    window_.set_size_request(settings_.clientWidth, settings_.clientHeight);
  }
  if (settings_.centred) window_.set_position(Gtk::WIN_POS_CENTER);
  if (settings_.maximized) window_.maximize();

  overlay_.add(client_);
  if (settings_.resizable) addResizeGrips();
  overlay_.show_all();
  window_.add(overlay_);

  window_.signal_delete_event().connect([this](GdkEventAny*) {
    close();
    return true;  // the form decides; GTK never destroys the window on its own
  });
  window_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        if (framePainter_) framePainter_(cr, window_.get_allocated_width(), window_.get_allocated_height());
        return false;
      },
      true);
}

Form::~Form() {
  // Controls hold widgets that live inside this window: free them while it still exists.
  destroyComponents();
}

void Form::show() {
  window_.show();
}

void Form::bringToFront() {
  window_.show();
  window_.present();
}

void Form::close() {
  CloseAction action = CloseAction::Hide;
  onCloseRequest(action);
  if (action == CloseAction::None) return;
  Application* app = Application::current();
  if (app && app->mainForm() == this) {
    app->terminate();  // closing the main form ends the application
    return;
  }
  window_.hide();  // the owner frees its forms
}

void Form::onCloseRequest(CloseAction&) {}

void Form::addResizeGrips() {
  // Thin input areas over the window's edges and corners: the skinned frame has no system border
  // to grab, so these start the window manager's resize.
  struct Grip {
    Gdk::WindowEdge edge;
    Gtk::Align h, v;
    int w, h2;
    const char* cursor;
  };
  constexpr int kEdge = 4, kCorner = 10;
  const std::array<Grip, 8> grips{{
      {Gdk::WINDOW_EDGE_NORTH, Gtk::ALIGN_FILL, Gtk::ALIGN_START, -1, kEdge, "n-resize"},
      {Gdk::WINDOW_EDGE_SOUTH, Gtk::ALIGN_FILL, Gtk::ALIGN_END, -1, kEdge, "s-resize"},
      {Gdk::WINDOW_EDGE_WEST, Gtk::ALIGN_START, Gtk::ALIGN_FILL, kEdge, -1, "w-resize"},
      {Gdk::WINDOW_EDGE_EAST, Gtk::ALIGN_END, Gtk::ALIGN_FILL, kEdge, -1, "e-resize"},
      {Gdk::WINDOW_EDGE_NORTH_WEST, Gtk::ALIGN_START, Gtk::ALIGN_START, kCorner, kCorner, "nw-resize"},
      {Gdk::WINDOW_EDGE_NORTH_EAST, Gtk::ALIGN_END, Gtk::ALIGN_START, kCorner, kCorner, "ne-resize"},
      {Gdk::WINDOW_EDGE_SOUTH_WEST, Gtk::ALIGN_START, Gtk::ALIGN_END, kCorner, kCorner, "sw-resize"},
      {Gdk::WINDOW_EDGE_SOUTH_EAST, Gtk::ALIGN_END, Gtk::ALIGN_END, kCorner, kCorner, "se-resize"},
  }};
  for (std::size_t i = 0; i < grips.size(); ++i) {
    auto& box = grips_[i];
    const Grip g = grips[i];
    box.set_visible_window(false);
    box.set_above_child(true);
    box.set_halign(g.h);
    box.set_valign(g.v);
    box.set_size_request(g.w, g.h2);
    box.add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK);
    // The grip's input-only window cannot carry a cursor; the toplevel's follows the pointer.
    box.signal_enter_notify_event().connect([this, g](GdkEventCrossing*) {
      if (auto w = window_.get_window()) w->set_cursor(Gdk::Cursor::create(w->get_display(), g.cursor));
      return false;
    });
    box.signal_leave_notify_event().connect([this](GdkEventCrossing*) {
      if (auto w = window_.get_window()) w->set_cursor();
      return false;
    });
    box.signal_button_press_event().connect([this, g](GdkEventButton* e) {
      if (e->button != 1 || e->type != GDK_BUTTON_PRESS) return false;
      window_.begin_resize_drag(g.edge, 1, static_cast<int>(e->x_root), static_cast<int>(e->y_root), e->time);
      return true;
    });
    overlay_.add_overlay(box);
    overlay_.set_overlay_pass_through(box, false);
  }
  // A maximised window has no edges to drag.
  window_.signal_window_state_event().connect([this](GdkEventWindowState* e) {
    const bool fixed = (e->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    for (auto& box : grips_) box.set_visible(!fixed);
    return false;
  });
}

}  // namespace ui
