#pragma once
// The application object: its title, its forms (the first created is the main form), the message
// loop and termination. Closing the main form ends the application.
#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/Component.h"
#include "ui/EventHook.h"

namespace ui {

class Form;

class Application : public Component {
 public:
  // One: the first copy started in a session owns the id on the session bus, and a later start
  // asks it to show itself instead of running. Many: copies run side by side (tests).
  enum class Instances { One, Many };
  explicit Application(const std::string& applicationId, Instances instances = Instances::Many);
  ~Application() override;

  // The one application object of the process, or nullptr while there is none.
  static Application* current();

  // Connects to the display and prepares the toolkit; forms can be created afterwards. Returns
  // false when another copy of the program runs already: it has been asked to show itself, and
  // this one should end without creating any window.
  bool initialize();
  // Shows the window the user is working in and raises it: the visible window that most recently
  // had the focus, else the fallback's (by default the main form). A later start of the program
  // does this in the running copy.
  void presentLatestWindow();
  // What presentLatestWindow shows when no window is visible (all hidden in the tray).
  void setFallbackWindow(std::function<void()> present) { fallback_ = std::move(present); }
  const std::string& title() const { return title_; }
  // The title window managers, task bars and switchers show for every window of the application.
  void setTitle(const std::string& title);
  // The icon of every window of the application (task bar, switcher, the skin's title bars).
  void setIcon(const Glib::RefPtr<Gdk::Pixbuf>& icon);

  // Creates a form owned by the application; the first one becomes the main form.
  template <class T, class... Args>
  T& createForm(Args&&... args) {
    T& form = own<T>(std::forward<Args>(args)...);
    if (!mainForm_) mainForm_ = &form;
    return form;
  }
  Form* mainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until termination is requested.
  int run();
  void terminate();
  bool terminated() const { return terminated_; }

  // Every queued event passes the hook's filters before it is dispatched.
  EventHook& eventHook() { return eventHook_; }

  // The session bus the application is registered on; nullptr before initialize() or without one.
  GDBusConnection* sessionBus() const;

  // Joins a window to the application (title, icon, session); forms do this themselves.
  void adopt(Gtk::Window& window);

 private:
  Glib::RefPtr<Gtk::Application> gtk_;
  EventHook eventHook_;
  std::string title_;
  Form* mainForm_ = nullptr;
  std::function<void()> fallback_;
  bool terminated_ = false;
};

}  // namespace ui
