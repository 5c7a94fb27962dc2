#include "BuildConfig.h"
#include "Main/MainWindowEntry.h"
#include "SharedModule.h"

// Defined only where the main window is linked in (the tests); the program loads it instead.
extern "C" windows::TfrmMain* shuolan_create_main_form(ui::Component* owner) __attribute__((weak));

namespace windows {

TfrmMain& createMainForm(ui::Component& owner) {
  if (shuolan_create_main_form) return *shuolan_create_main_form(&owner);
  using Entry = TfrmMain* (*)(ui::Component*);
  // Installed beside the program's libraries; in a build tree, beside the program.
  const std::string dir = ui::programDirectory();
  const ui::SharedModule module({dir + "/" + build::kWebModule, dir + "/libshuolan-web.so"});
  auto entry = reinterpret_cast<Entry>(module.symbol("shuolan_create_main_form"));
  return *entry(&owner);
}

}  // namespace windows
