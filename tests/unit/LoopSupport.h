#pragma once
// Runs the default main context (where timers, redraws and nested dialog loops live) for the tests.
#include <glibmm/main.h>

#include <chrono>
#include <functional>

namespace testsupport {

using namespace std::chrono_literals;

// Iterates the loop until `done` holds or `limit` has passed; returns whether `done` held.
inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto loop = Glib::MainLoop::create();
  bool held = false;
  // A short poll keeps the loop awake even when nothing else is pending.
  auto poll = Glib::signal_timeout().connect(
      [&] {
        held = done();
        if (held || std::chrono::steady_clock::now() >= deadline) {
          loop->quit();
          return false;
        }
        return true;
      },
      5);
  loop->run();
  poll.disconnect();
  return held;
}

// Iterates the loop for `span`, whatever happens in it.
inline void runFor(std::chrono::milliseconds span) {
  runUntil([] { return false; }, span);
}

}  // namespace testsupport
