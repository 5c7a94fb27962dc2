#pragma once
// Starting a program when the user logs in, the XDG way: an autostart entry in the user's
// $XDG_CONFIG_HOME/autostart, copied from the program's installed desktop entry. Whether it starts
// is read from the disk each time, so a file the user removed or edited by hand counts as it is.
#include <string>
#include <vector>

namespace platform {

class Autostart {
 public:
  // `entryPath`: the autostart entry; `installedEntries`: where the program's desktop entry may be
  // installed, the first that exists counts.
  Autostart(std::string entryPath, std::vector<std::string> installedEntries);
  // The entry of the desktop id ("<id>.desktop"), looked for beside the program (its install
  // prefix), then in the XDG data folders. An id that is not a plain file name gets no entry.
  static Autostart forDesktopId(const std::string& desktopId);

  const std::string& entryPath() const { return entryPath_; }
  // Whether the desktop will start the program at login: the entry is there and not turned off
  // (Hidden=true, or X-GNOME-Autostart-enabled=false).
  bool enabled() const;
  enum class Outcome {
    Done,
    NotInstalled,  // no installed desktop entry to copy (a program run from its build tree)
    NotWritten,    // the autostart folder or entry cannot be written or removed
  };
  // Writes the entry (atomically, replacing one that is there) or removes it. A failure is logged
  // with its reason, and the disk stays as it was.
  Outcome enable() const;
  Outcome disable() const;

 private:
  std::string installedEntry() const;

  std::string entryPath_;
  std::vector<std::string> installedEntries_;
};

}  // namespace platform
