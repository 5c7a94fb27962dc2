// Entry of the tests that create widgets: GTK needs a display, and these tests fail without one.
#include <glibmm/exceptionhandler.h>
#include <glibmm/miscutils.h>
#include <glibmm/spawn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "TempFolder.h"

namespace {

// A session bus of the tests' own, when none is given: without one GIO would autolaunch a bus
// through X11 that outlives the tests, and the browser's sandbox needs one to proxy. It activates
// no services (no portals, no accessibility bus) and goes with this process.
class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    if (folder_.path().empty()) return;
    const std::string dir = folder_.text();
    const std::string config = dir + "/session.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << dir
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    int out = -1;
    try {
      Glib::spawn_async_with_pipes(
          dir,
          std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile",
                                   "--print-address=1"},
          Glib::SPAWN_SEARCH_PATH | Glib::SPAWN_DO_NOT_REAP_CHILD | Glib::SPAWN_STDERR_TO_DEV_NULL,
          [] { prctl(PR_SET_PDEATHSIG, SIGTERM); }, &pid_, nullptr, &out, nullptr);
    } catch (const Glib::Error& e) {
      std::fprintf(stderr, "shuolan_gtk_tests: no private session bus (%s)\n", e.what().c_str());
      return;
    }
    std::string address;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    if (!address.empty()) Glib::setenv("DBUS_SESSION_BUS_ADDRESS", address, true);
  }
  // The daemon ends before its folder (and socket) goes.
  ~PrivateSessionBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      g_spawn_close_pid(pid_);
    }
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

 private:
  // Lives as long as the process's tests: the bus's socket is in it.
  testsupport::TempFolder folder_{"shuolan-unit-bus-XXXXXX"};
  GPid pid_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display

  Glib::setenv("NO_AT_BRIDGE", "1", false);  // no accessibility bridge looking for a bus of its own
  if (!gtk_init_check(&argc, &argv)) {
    const std::string display = Glib::getenv("DISPLAY");
    std::fprintf(stderr,
                 "shuolan_gtk_tests: cannot open the display \"%s\". These tests need an X server: run them with "
                 "DISPLAY set to an Xvfb with a window manager (openbox).\n",
                 display.c_str());
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  std::optional<PrivateSessionBus> bus;
  if (Glib::getenv("DBUS_SESSION_BUS_ADDRESS").empty()) bus.emplace();

  // An exception thrown in a signal handler never reaches the test that caused it: GTK's signal
  // emission swallows it after reporting. Make it fail the running test instead.
  Glib::add_exception_handler([] {
    try {
      throw;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception escaped a GTK signal handler: " << e.what();
    } catch (const Glib::Error& e) {
      ADD_FAILURE() << "Glib::Error escaped a GTK signal handler: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "unknown exception escaped a GTK signal handler";
    }
  });
  return RUN_ALL_TESTS();
}
