#include "ui/EventHook.h"

#include <gtk/gtk.h>

namespace ui {
namespace {
// GTK's own dispatcher, as GTK installs it at start-up (it ignores the user-data argument).
void restoreGtkDispatcher() {
  gdk_event_handler_set(reinterpret_cast<GdkEventFunc>(reinterpret_cast<void (*)()>(gtk_main_do_event)), nullptr,
                        nullptr);
}
}  // namespace

EventHook::~EventHook() {
  if (installed()) restoreGtkDispatcher();
}

EventHook::Token EventHook::install(Filter filter) {
  // GDK keeps one handler and offers no way to read it back; the one GTK sets at start-up is
  // gtk_main_do_event, which is what ours chains to and what is put back afterwards.
  if (filters_.empty()) gdk_event_handler_set(&EventHook::dispatch, this, nullptr);
  filters_.push_back(std::move(filter));
  return Token(this, std::prev(filters_.end()));
}

void EventHook::remove(std::list<Filter>::iterator it) {
  filters_.erase(it);
  if (filters_.empty()) restoreGtkDispatcher();
}

void EventHook::dispatch(GdkEvent* event, gpointer self) {
  auto* hook = static_cast<EventHook*>(self);
  bool handled = false;
  // A filter may install or remove filters (a window closing, say); walk a snapshot.
  const std::list<Filter> filters = hook->filters_;
  for (const auto& filter : filters) filter(event, handled);
  if (!handled) gtk_main_do_event(event);
}

EventHook::Token::Token(Token&& other) noexcept : hook_(other.hook_), it_(other.it_) {
  other.hook_ = nullptr;
}

EventHook::Token& EventHook::Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    release();
    hook_ = other.hook_;
    it_ = other.it_;
    other.hook_ = nullptr;
  }
  return *this;
}

EventHook::Token::~Token() {
  release();
}

void EventHook::Token::release() {
  if (hook_) hook_->remove(it_);
  hook_ = nullptr;
}

}  // namespace ui
