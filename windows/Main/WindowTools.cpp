#include "windows/Main/WindowTools.h"

#include "platform/Autostart.h"
#include "skin/SkinFrame.h"
#include "ui/MessageBox.h"
#include "web/WebBrowser.h"
#include "windows/Main/AboutBox.h"

namespace windows {
namespace {

void startAtLogin(Gtk::Window& window, const platform::Autostart& autostart, bool on) {
  using Outcome = platform::Autostart::Outcome;
  const Outcome outcome = on ? autostart.enable() : autostart.disable();
  if (outcome == Outcome::Done) return;
  const std::string text = outcome == Outcome::NotInstalled
                               ? "找不到程序安装的桌面文件，无法设置开机时启动。\n请重新安装程序后再试。"
                               : "无法" + std::string(on ? "写入" : "删除") + "开机启动文件：\n" +
                                     autostart.entryPath() + "\n请确认这个文件夹属于当前用户并且可以写入。";
  ui::messageBox(&window, text, "提示", ui::MB_OK | ui::MB_ICONWARNING);
}

}  // namespace

void addFindCommand(skin::SkinFrame& frame, web::WebBrowser& browser) {
  frame.addMenuCommand("查找(_F)…", [&browser] { browser.findBar().open(); }, {GDK_KEY_f, Gdk::CONTROL_MASK});
}

void addProgramCommands(skin::SkinFrame& frame, Gtk::Window& window, const Product& product) {
  auto autostart = platform::Autostart::forDesktopId(product.web.programName);
  frame.addMenuCheck(
      "开机时启动(_B)", [autostart] { return autostart.enabled(); },
      [&window, autostart](bool on) { startAtLogin(window, autostart, on); });
  frame.addMenuCommand("关于(_A)…", [&window, &product] { showAboutBox(window, product); });
}

}  // namespace windows
