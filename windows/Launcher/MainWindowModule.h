#pragma once
// Loads the module holding the main window (and the web engine) when a mode is first chosen, so
// the launcher starts without the engine; a program that links the main window in uses it as is.
#include "windows/Base/MainWindowInterface.h"

namespace windows {

// Creates a main window owned by `owner`. Throws std::runtime_error when the module cannot be
// loaded.
MainWindowInterface& loadMainWindow(ui::Component& owner, const Product& product);

}  // namespace windows
