// The program's entry: the application object, its title and icon, the skin, the launcher as main
// form, the message loop.
#include <gdk/gdk.h>
#include <glib.h>

#include "app/Product.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "skin/SkinStyle.h"
#include "ui/Application.h"
#include "windows/Unit1/FrmRoot1.h"

int main() {
  // Both parts of the windows' WM_CLASS are the application id, which the desktop entry names as
  // StartupWMClass, so docks and task bars show the windows under the entry's name and icon.
  g_set_prgname(app::programName());  // the instance part; before GTK starts up
  platform::setLogDomain(app::programName());
  const windows::Product& product = app::product();
  // The program takes no options: arguments are ignored, and none reach the toolkit.
  ui::Application application(app::programName());
  application.initialize();
  // The class part: GTK's start-up set it to the capitalised prgname; no window exists yet.
  gdk_set_program_class(app::programName());
  skin::installSkinStyle();
  application.setIcon(platform::resources::png(product.pictures.icon));
  application.setTitle(product.title);
  frmRoot1 = &application.createForm<windows::TfrmRoot1>(product);
  application.run();
  return 0;
}
