#pragma once
// The program's own small settings file, $XDG_CONFIG_HOME/<program>/settings.ini: the page zoom and
// the origins allowed to show notifications. Written atomically (a whole new file renamed over the
// old one) whenever a value changes; a missing file means the defaults, and a file that cannot be
// read or makes no sense is ignored with one line in the log.
#include <string>
#include <vector>

namespace web {

// Page zoom steps, as browsers offer them: 50 % to 300 %.
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;
// The next step up or down from `level` (which need not be a step); stays at the ends.
double zoomStepIn(double level);
double zoomStepOut(double level);

class ClientSettings {
 public:
  explicit ClientSettings(std::string file);
  // The settings file of the program named `program`.
  static std::string fileForProgram(const std::string& program);

  double zoom() const { return zoom_; }
  // Clamped to the zoom range; the file is written when the value changes.
  void setZoom(double level);

  const std::vector<std::string>& notifyingOrigins() const { return notifyingOrigins_; }
  // Remembers an origin allowed to show notifications; the file is written when it is new.
  void allowNotifications(const std::string& origin);

 private:
  void load();
  void save() const;

  std::string file_;
  double zoom_ = 1.0;
  std::vector<std::string> notifyingOrigins_;
};

}  // namespace web
