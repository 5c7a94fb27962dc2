// The program's entry: the application object, its title, the launcher as main form, the loop.
#include <gdk/gdk.h>
#include <glib.h>

#include "Application.h"
#include "BuildConfig.h"
#include "Root/Texts.h"
#include "Unit1/FrmRoot1.h"

int main() {
  // Both parts of the windows' WM_CLASS are the application id, which the desktop entry names as
  // StartupWMClass, so docks and task bars show the windows under the entry's name and icon.
  g_set_prgname(build::kApplicationId);  // the instance part; before GTK starts up
  // The program takes no options: arguments are ignored, and none reach the toolkit.
  ui::Application application(build::kApplicationId);
  application.initialize();
  // The class part: GTK's start-up set it to the capitalised prgname; no window exists yet.
  gdk_set_program_class(build::kApplicationId);
  application.setTitle(texts::kApplicationTitle);
  frmRoot1 = &application.createForm<windows::TfrmRoot1>();
  application.run();
  return 0;
}
