#include "ui/Application.h"

#include <glib-unix.h>
#include <glibmm/miscutils.h>

#include <csignal>
#include <stdexcept>

#include "ui/Form.h"

namespace ui {
namespace {
Application* theApplication = nullptr;  // the process's one application object
}

Application::Application(const std::string& applicationId, Instances instances) : Component("Application") {
  if (theApplication) throw std::logic_error("only one application object per process");
  gtk_ = Gtk::Application::create(
      applicationId, instances == Instances::One ? Gio::APPLICATION_FLAGS_NONE : Gio::APPLICATION_NON_UNIQUE);
  theApplication = this;
}

Application::~Application() {
  destroyComponents();  // forms go before the toolkit's application object
  theApplication = nullptr;
}

Application* Application::current() {
  return theApplication;
}

bool Application::initialize() {
  // Registering claims the id on the session bus (without a bus, this copy counts as the first)
  // and, in the first copy only, runs the toolkit's start-up: display, settings.
  gtk_->register_application();
  if (gtk_->is_remote()) {
    gtk_->activate();  // the running copy shows itself
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(gtk_->gobj())))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    return false;
  }
  gtk_->signal_activate().connect([this] {
    if (!terminated_) presentLatestWindow();
  });
  // A session ending or Ctrl+C ends the program as a confirmed exit would: no question, code 0.
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          static_cast<Application*>(self)->terminate();
          return G_SOURCE_CONTINUE;
        },
        this);
  return true;
}

void Application::presentLatestWindow() {
  // The toolkit lists the application's windows most recently focused first.
  for (Gtk::Window* window : gtk_->get_windows())
    if (window->get_visible()) {
      window->present();
      return;
    }
  if (fallback_)
    fallback_();
  else if (mainForm_)
    mainForm_->bringToFront();
}

GDBusConnection* Application::sessionBus() const {
  return g_application_get_dbus_connection(G_APPLICATION(gtk_->gobj()));
}

void Application::setTitle(const std::string& title) {
  // GLib takes the application's name once; later titles still reach every window.
  if (title_.empty()) Glib::set_application_name(title);
  title_ = title;
  for (auto* w : gtk_->get_windows()) w->set_title(title);
}

void Application::setIcon(const Glib::RefPtr<Gdk::Pixbuf>& icon) {
  Gtk::Window::set_default_icon(icon);
}

void Application::adopt(Gtk::Window& window) {
  gtk_->add_window(window);
  window.set_title(title_);
}

int Application::run() {
  if (terminated_) return 0;
  // The windows are hidden or closed by the forms; the loop lasts until terminate().
  gtk_->hold();
  gtk_->run();
  return 0;
}

void Application::terminate() {
  terminated_ = true;
  gtk_->quit();
}

}  // namespace ui
