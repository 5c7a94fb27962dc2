// The program's entry: one copy per user, the application object with its title and icon, the
// skin, the launcher as main form, the message loop.
#include <gdk/gdk.h>
#include <glib.h>

#include <string>

#include "app/ProductFromBuild.h"
#include "platform/Log.h"
#include "platform/MessageLanguage.h"
#include "platform/ProfileLock.h"
#include "platform/ProfileRename.h"
#include "platform/Resources.h"
#include "platform/UserFolders.h"
#include "skin/SkinStyle.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "windows/Launcher/LauncherWindow.h"

int main() {
  // Both parts of the windows' WM_CLASS are the application id, which the desktop entry names as
  // StartupWMClass, so docks and task bars show the windows under the entry's name and icon.
  g_set_prgname(app::programName());  // the instance part; before GTK starts up
  platform::setLogDomain(app::programName());
  // GTK's and the web engine's own texts in the program's language, next to its own.
  platform::useMessageLanguage("zh_CN");
  // Chinese text of pages without `lang` in Simplified Chinese forms, whatever the desktop's language.
  platform::useFontLanguage("zh-cn");
  const windows::Product& product = app::product();
  // The program takes no options: arguments are ignored, and none reach the toolkit.
  ui::Application application(app::programName(), ui::Application::Instances::One);
  if (!application.initialize()) return 0;  // the running copy has come to the front
  // The class part: GTK's start-up set it to the capitalised prgname; no window exists yet.
  gdk_set_program_class(app::programName());
  application.setTitle(product.title);
  // Without a session bus a second copy is not told apart above; the profile's lock still keeps
  // it from sharing the first one's login and storage.
  // A user of a build under the earlier id keeps the login, settings and autostart entry.
  if (*app::previousProgramName())
    platform::renameProfile(platform::ProfilePlaces::forProgram(app::previousProgramName()),
                            platform::ProfilePlaces::forProgram(app::programName()));
  const std::string dataFolder = platform::userDataFolder(app::programName());
  const platform::ProfileLock profile(dataFolder);
  if (profile.outcome() == platform::ProfileLock::Outcome::HeldElsewhere) {
    ui::messageBox(nullptr, "程序已经在运行。\n请使用已经打开的窗口；同一用户同时只能运行一个。", "提示",
                   ui::MB_OK | ui::MB_ICONWARNING);
    return 1;
  }
  if (!profile.held()) {
    ui::messageBox(
        nullptr,
        "无法写入数据文件夹：\n" + dataFolder +
            "\n程序在这里保存登录信息和网站数据。请确认这个文件夹属于当前用户并且可以写入，然后重新启动程序。",
        "提示", ui::MB_OK | ui::MB_ICONERROR);
    return 1;
  }
  skin::installSkinStyle();
  application.setIcon(platform::resources::png(product.pictures.icon));
  // A later start of the program brings the running copy's window to the front: the main window
  // once it has taken over, the launcher before (the application presents its latest window).
  application.createForm<windows::LauncherWindow>(product);
  application.run();
  return 0;
}
