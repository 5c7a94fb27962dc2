#pragma once
// A message-driven timer: once enabled it calls its handler every interval, on the loop's thread,
// until disabled. Changing the interval of a running timer restarts its period.
#include <sigc++/connection.h>

#include <functional>

#include "ui/Component.h"

namespace ui {

class Timer : public Component {
 public:
  Timer(std::string name, unsigned intervalMs, std::function<void()> onTimer);
  ~Timer() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  unsigned interval() const { return interval_; }
  void setInterval(unsigned intervalMs);

 private:
  void restart();
  bool fire();

  unsigned interval_;
  bool enabled_ = false;
  std::function<void()> onTimer_;
  sigc::connection source_;
};

}  // namespace ui
