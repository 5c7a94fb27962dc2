#pragma once
// Tries a failed address again by itself while the error page is up: at once when the network
// monitor reports the network back, otherwise on the back-off schedule, and only while the page
// area is on screen (an attempt that falls due while it is hidden waits until it is shown).
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <sigc++/connection.h>

#include <functional>

#include "web/failures/ReconnectSchedule.h"

namespace web {

class Reconnector {
 public:
  Reconnector(GtkWidget* pageArea, std::function<void()> reconnect);
  ~Reconnector();
  Reconnector(const Reconnector&) = delete;
  Reconnector& operator=(const Reconnector&) = delete;

  // The error page is up; with `automatic`, the next attempt is scheduled.
  void failed(bool automatic);
  // A page is shown again: nothing more to try, and the schedule starts afresh next time.
  void recovered();
  bool waiting() const { return waiting_; }

 private:
  static void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);
  static void onMap(GtkWidget*, gpointer self);
  void attempt();

  GtkWidget* pageArea_;
  std::function<void()> reconnect_;
  ReconnectSchedule schedule_;
  sigc::connection timer_;
  bool waiting_ = false;
  bool dueWhenShown_ = false;
  gulong networkHandler_ = 0;
  gulong mapHandler_ = 0;
};

}  // namespace web
