#pragma once
// The tools a window adds to its window menu, above 关闭:
//   查找… (Ctrl+F)  the find bar over the window's page (the main window and the site's windows);
//   开机时启动       whether the desktop starts the program at login (its check mark the truth on disk);
//   关于…           the about box.
#include <gtkmm/window.h>

#include "windows/Base/Product.h"

namespace skin {
class SkinFrame;
}
namespace web {
class WebBrowser;
}

namespace windows {

void addFindCommand(skin::SkinFrame& frame, web::WebBrowser& browser);
// 开机时启动 and 关于…, the main window's: they concern the whole program.
void addProgramCommands(skin::SkinFrame& frame, Gtk::Window& window, const Product& product);

}  // namespace windows
