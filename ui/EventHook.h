#pragma once
// The application's pre-dispatch hook: while at least one filter is installed, every event the
// GTK loop takes from the queue passes the filters, in installation order, before it is
// dispatched; an event a filter marks handled is dropped. With no filter installed GTK's own
// dispatcher is in place, untouched.
#include <gdk/gdk.h>

#include <functional>
#include <list>

namespace ui {

class EventHook {
 public:
  using Filter = std::function<void(GdkEvent* event, bool& handled)>;
  class Token;

  EventHook() = default;
  ~EventHook();
  EventHook(const EventHook&) = delete;
  EventHook& operator=(const EventHook&) = delete;

  // The filter stays installed while the returned token lives.
  [[nodiscard]] Token install(Filter filter);
  bool installed() const { return !filters_.empty(); }

  class Token {
   public:
    Token() = default;
    Token(Token&& other) noexcept;
    Token& operator=(Token&& other) noexcept;
    ~Token();

   private:
    friend class EventHook;
    Token(EventHook* hook, std::list<Filter>::iterator it) : hook_(hook), it_(it) {}
    void release();
    EventHook* hook_ = nullptr;
    std::list<Filter>::iterator it_;
  };

 private:
  static void dispatch(GdkEvent* event, gpointer self);
  void remove(std::list<Filter>::iterator it);

  std::list<Filter> filters_;
};

}  // namespace ui
