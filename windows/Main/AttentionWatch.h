#pragma once
// Keeps what the main window shows outside itself up to date: the unread count from its page's
// title and the site's notifications, the window's urgency hint (the task bar flashes it) while it
// asks for attention, cleared when it gets the focus, and the downloads' progress. The window's
// title never changes for any of it. What the desktop is told is coalesced to at most four updates
// a second: a page whose title changes a thousand times a second sends the tray and the dock no
// more, and the last state always goes.
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <string>

#include "ui/UpdateThrottle.h"
#include "windows/Base/MainWindowInterface.h"
#include "windows/Main/UnreadCount.h"

namespace web {
class WebEngine;
}

namespace windows {

class AttentionWatch {
 public:
  // Without an engine only the title and the focus count.
  AttentionWatch(Gtk::Window& window, const web::WebEngine* engine);
  ~AttentionWatch();
  AttentionWatch(const AttentionWatch&) = delete;
  AttentionWatch& operator=(const AttentionWatch&) = delete;

  // The main page's title, whenever it changes.
  void titleChanged(const std::string& title);

  const DesktopIndicators& indicators() const { return shown_; }
  sigc::signal<void(const DesktopIndicators&)>& signalChanged() { return changed_; }

 private:
  // The interval between two updates the desktop is told.
  static constexpr std::chrono::milliseconds kInterval{250};

  void update();
  // Tells the listeners the indicators now, or, within the interval of the last time, at its end.
  void publish();

  Gtk::Window& window_;
  const web::WebEngine* engine_;
  UnreadCount unread_;
  DesktopIndicators shown_;
  sigc::signal<void(const DesktopIndicators&)> changed_;
  sigc::connection focus_, notifications_, downloads_;
  ui::UpdateThrottle throttle_{kInterval};
  sigc::connection pending_;
};

}  // namespace windows
