#include "ui/Form.h"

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

}  // namespace ui
