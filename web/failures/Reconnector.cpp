/*
 * Runs one-shot retries of a callback. failed() arms a timer with the next delay; the timer, a
 * network change and the widget being mapped all lead to attempt(), which calls reconnect_ or,
 * while the widget is unmapped, leaves dueWhenShown_ for onMap(). An attempt that goes through
 * clears waiting_, so another retry needs a new failed().
 */
#include "web/failures/Reconnector.h"

#include <glibmm/main.h>

#include <chrono>

namespace web {

Reconnector::Reconnector(GtkWidget* pageArea, std::function<void()> reconnect)
    : pageArea_(pageArea), reconnect_(std::move(reconnect)) {
  networkHandler_ =
      g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(onNetworkChanged), this);
  mapHandler_ = g_signal_connect(pageArea_, "map", G_CALLBACK(onMap), this);
}

Reconnector::~Reconnector() {
  timer_.disconnect();
  g_signal_handler_disconnect(g_network_monitor_get_default(), networkHandler_);
  g_signal_handler_disconnect(pageArea_, mapHandler_);
}

void Reconnector::failed(bool automatic) {
  timer_.disconnect();
  dueWhenShown_ = false;
  waiting_ = automatic;
  if (!automatic) return;
  // The first failure gives 2000 ms, the second in a row 5000 ms; failures without automatic retry
  // return above and do not advance the schedule.
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(schedule_.next());
  timer_ = Glib::signal_timeout().connect(
      [this] {
        attempt();
        return false;
      },
      static_cast<unsigned>(delay.count()));
}

void Reconnector::recovered() {
  timer_.disconnect();
  waiting_ = dueWhenShown_ = false;
  schedule_.reset();
}

void Reconnector::attempt() {
  if (!waiting_) return;
  if (!gtk_widget_get_mapped(pageArea_)) {
    dueWhenShown_ = true;
    return;
  }
  timer_.disconnect();
  // Cleared before the callback, because a reconnect that fails at once may call failed(), whose
  // new state must survive.
  waiting_ = dueWhenShown_ = false;
  reconnect_();
}

void Reconnector::onNetworkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self) {
  auto* reconnector = static_cast<Reconnector*>(self);
  if (!available || !reconnector->waiting_) return;
  // Only a full connection is worth an attempt; a captive portal or a local network gets the schedule.
  if (g_network_monitor_get_connectivity(monitor) != G_NETWORK_CONNECTIVITY_FULL) return;
  reconnector->attempt();
}

void Reconnector::onMap(GtkWidget*, gpointer self) {
  auto* reconnector = static_cast<Reconnector*>(self);
  if (reconnector->dueWhenShown_) reconnector->attempt();
}

}  // namespace web
