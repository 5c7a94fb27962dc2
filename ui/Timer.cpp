#include "ui/Timer.h"

#include <glibmm/main.h>

namespace ui {

Timer::Timer(std::string name, unsigned intervalMs, std::function<void()> onTimer)
    : Component(std::move(name)), interval_(intervalMs), onTimer_(std::move(onTimer)) {}

Timer::~Timer() {
  source_.disconnect();
}

void Timer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  restart();
}

void Timer::setInterval(unsigned intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  restart();
}

void Timer::restart() {
  source_.disconnect();
  // An interval of 0 never fires, as on the original platform.
  if (enabled_ && interval_ > 0)
    source_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &Timer::fire), interval_);
}

bool Timer::fire() {
  // The handler may disable, re-time or even destroy this timer: each of those disconnects the
  // firing source, so only an untouched source is kept (read through a copy, not through this).
  const sigc::connection firing = source_;
  if (onTimer_) onTimer_();
  return firing.connected();
}

}  // namespace ui
