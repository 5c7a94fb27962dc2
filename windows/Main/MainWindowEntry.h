#pragma once
// How the launcher gets a main window: the main window lives in a module of its own (with the web
// engine), loaded when a mode is first chosen; a program that links it in directly uses it as is.
#include "ui/Component.h"
#include "windows/Root/Product.h"

namespace windows {

class TfrmMain;

// Creates a main window owned by `owner`; loads the module on first use. Throws
// std::runtime_error when the module cannot be loaded.
TfrmMain& createMainForm(ui::Component& owner, const Product& product);

}  // namespace windows

// The module's entry point.
extern "C" windows::TfrmMain* main_window_create(ui::Component* owner, const windows::Product* product);
