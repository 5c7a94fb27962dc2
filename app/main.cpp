// The program's entry: the application object, its title, the launcher as main form, the loop.
#include "Application.h"
#include "BuildConfig.h"
#include "Root/Texts.h"
#include "Unit1/FrmRoot1.h"

int main() {
  // The program takes no options: arguments are ignored, and none reach the toolkit.
  ui::Application application(build::kApplicationId);
  application.initialize();
  application.setTitle(texts::kApplicationTitle);
  frmRoot1 = &application.createForm<windows::TfrmRoot1>();
  application.run();
  return 0;
}
