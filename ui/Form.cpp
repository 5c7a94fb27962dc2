#include "ui/Form.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include <algorithm>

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

  client_.show();
  window_.add(client_);
  if (settings_.resizable) grips_ = std::make_unique<ResizeGrips>(window_);

  window_.signal_delete_event().connect([this](GdkEventAny*) {
    close();
    return true;  // the form decides; GTK never destroys the window on its own
  });
  window_.signal_window_state_event().connect([this](GdkEventWindowState* e) {
    // Full screen and back is no restore.
    const bool restored = (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) &&
                          !(e->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
    if (restored && restoreDesignSize_) {
      restoreDesignSize_ = false;
      window_.resize(settings_.clientWidth, settings_.clientHeight);
    }
    return false;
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

namespace {

// The work area of the monitor a new window appears on: the primary one, or the first.
Gdk::Rectangle workArea() {
  Gdk::Rectangle area;
  auto display = Gdk::Display::get_default();
  if (!display) return area;
  auto monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_workarea(area);
  return area;
}

}  // namespace

void Form::layOutBeforeShowing() {
  if (window_.get_visible()) return;
  int width = settings_.clientWidth, height = settings_.clientHeight;
  if (settings_.maximized) {
    const Gdk::Rectangle area = workArea();
    if (area.get_width() > 0 && area.get_height() > 0) {
      width = area.get_width();
      height = area.get_height();
      // Shown at this size, the window manager's maximising changes nothing, and nothing inside is
      // laid out twice. The window manager would restore it to this size too: the first restore
      // gives it its design size back.
      window_.set_default_size(width, height);
      restoreDesignSize_ = true;
    }
  }
  // GTK sizes a toplevel's children only when it shows; allocating the hidden window does it now.
  int minimum = 0, natural = 0;
  window_.get_preferred_width(minimum, natural);
  window_.get_preferred_height_for_width(std::max(width, minimum), minimum, natural);
  Gtk::Allocation allocation(0, 0, width, std::max(height, minimum));
  window_.size_allocate(allocation);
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

}  // namespace ui
