#pragma once
// 关于…: which program, version and engine the user runs, where it keeps its data and whom to call.
// The text can be selected; 复制 puts all of it on the clipboard, for a call to support.
#include <gtkmm/window.h>

#include <string>

#include "windows/Base/Product.h"

namespace windows {

// The lines beneath the title: the version, the start page, WebKitGTK and GTK as they run, the
// data, cache and settings folders, the telephone.
std::string aboutDetails(const Product& product);

// Modal over `parent`; returns once the user has closed it.
void showAboutBox(Gtk::Window& parent, const Product& product);

}  // namespace windows
