#pragma once
// The badge on an application's launcher icon in docks that follow Unity's LauncherEntry protocol
// (com.canonical.Unity.LauncherEntry: Ubuntu Dock, Dash to Dock, Plank, KDE's task manager): a
// count, urgency and a progress bar, sent as the Update signal for the application's desktop entry. Docks that do not
// listen show nothing, and nothing fails.
#include <gio/gio.h>

#include <optional>
#include <string>

namespace platform {

// The object path an application's updates come from: its id's elements under the root.
std::string launcherEntryPath(const std::string& applicationId);

class LauncherEntry {
 public:
  // `applicationId` names the installed desktop entry: "<id>.desktop".
  LauncherEntry(GDBusConnection* bus, const std::string& applicationId);
  // The badge goes with the program: docks that outlive it show nothing of it.
  ~LauncherEntry();
  LauncherEntry(const LauncherEntry&) = delete;
  LauncherEntry& operator=(const LauncherEntry&) = delete;

  struct State {
    int count = 0;  // shown above 0
    bool urgent = false;
    std::optional<double> progress;  // 0..1, shown while set
    bool operator==(const State&) const = default;
  };
  // Sends the state when it differs from the last one sent.
  void show(const State& state);

 private:
  void send(const State& state);

  GDBusConnection* bus_;
  std::string uri_;
  std::string path_;
  State shown_;
};

}  // namespace platform
