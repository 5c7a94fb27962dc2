#pragma once
// How the launcher gets a main window: the main window lives in a module of its own (with the web
// engine), loaded when a mode is first chosen; a program that links it in directly uses it as is.
#include "Component.h"

namespace windows {

class TfrmMain;

// Creates a main window owned by `owner`; loads the module on first use. Throws when the module
// cannot be loaded.
TfrmMain& createMainForm(ui::Component& owner);

}  // namespace windows

// The module's entry point.
extern "C" windows::TfrmMain* shuolan_create_main_form(ui::Component* owner);
