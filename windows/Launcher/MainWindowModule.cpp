#include "windows/Launcher/MainWindowModule.h"

#include "platform/SharedModule.h"

// Defined only where the main window is linked in (the tests, the sanitizer build); the program
// loads it instead.
extern "C" windows::MainWindowInterface* main_window_create(ui::Component* owner, const windows::Product* product)
    __attribute__((weak));

namespace windows {

MainWindowInterface& loadMainWindow(ui::Component& owner, const Product& product) {
  if (main_window_create) return *main_window_create(&owner, &product);
  using Entry = MainWindowInterface* (*)(ui::Component*, const Product*);
  std::vector<std::string> paths;
  for (const auto& relative : product.mainWindowModules) paths.push_back(platform::programDirectory() + "/" + relative);
  const platform::SharedModule module(paths);
  auto entry = reinterpret_cast<Entry>(module.symbol("main_window_create"));
  return *entry(&owner, &product);
}

}  // namespace windows
