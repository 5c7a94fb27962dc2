/*
 * Ties a filter's stay in the application's event hook to a component's life: destroying the
 * component destroys its token, which removes the filter.
 */
#include "ui/ApplicationEvents.h"

#include <stdexcept>

#include "ui/Application.h"

namespace ui {

namespace {
EventHook& currentHook() {
  auto* app = Application::current();
  if (!app) throw std::logic_error("application events need an application object");
  return app->eventHook();
}
}  // namespace

ApplicationEvents::ApplicationEvents(std::string name, EventHook::Filter onMessage)
    : Component(std::move(name)), token_(currentHook().install(std::move(onMessage))) {}

}  // namespace ui
