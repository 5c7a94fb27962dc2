#pragma once
// A component that receives every queued event of the application before it is dispatched, for as
// long as the component lives (the application's pre-dispatch message event).
#include "ui/Component.h"
#include "ui/EventHook.h"

namespace ui {

class ApplicationEvents : public Component {
 public:
  // Installs `onMessage` into the hook of the current application object (one must exist).
  ApplicationEvents(std::string name, EventHook::Filter onMessage);

 private:
  EventHook::Token token_;
};

}  // namespace ui
