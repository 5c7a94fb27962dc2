// Entry of the tests that need no display.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Nothing here may need a display; without one GIO also cannot start a session bus of its own
  // (through X11) when it announces a launched application.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  Gtk::Main::init_gtkmm_internals();  // the C++ wrappers only; opens no display
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
