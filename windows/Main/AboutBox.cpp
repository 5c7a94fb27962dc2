/*
 * Gathers the program's details into one text that serves both the dialog and the clipboard. The
 * details are read once, before the box opens, so what 复制 puts on the clipboard is what the user
 * sees, with the product's title added as first line. The box then runs in a loop that only a
 * response other than 复制 ends.
 */
#include "windows/Main/AboutBox.h"

#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>

#include "platform/UserFolders.h"
#include "ui/MessageBox.h"
#include "web/WebEngine.h"

namespace windows {
namespace {

// Positive, because GTK's own response ids, such as RESPONSE_OK, are negative and must stay
// distinct from it.
constexpr int kCopy = 1;  // the response of 复制

std::string gtkVersion() {
  return std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
         std::to_string(gtk_get_micro_version());
}

}  // namespace

std::string aboutDetails(const Product& product) {
  const std::string& program = product.web.programName;
  return "版本：" + product.version + "\n起始页：" + product.startUrl + "\nWebKitGTK：" + web::engineVersion() +
         "\nGTK：" + gtkVersion() + "\n数据文件夹：" + platform::userDataFolder(program) + "\n缓存文件夹：" +
         platform::userCacheFolder(program) + "\n设置文件夹：" + platform::userConfigFolder(program) + "\n" +
         product.phoneCaption();
}

void showAboutBox(Gtk::Window& parent, const Product& product) {
  const std::string details = aboutDetails(product);
  ui::MessageBoxDialog box(&parent, product.title, "关于" + product.title, ui::MB_OK | ui::MB_ICONINFORMATION);
  box.set_secondary_text(details);
  // Labels in the message area are not selectable by default; the cast passes over children of
  // other kinds.
  for (Gtk::Widget* child : box.get_message_area()->get_children())
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) label->set_selectable(true);
  box.add_button("复制(_C)", kCopy);
  // The focus on 确定, not in the text, which would show all selected.
  if (Gtk::Widget* ok = box.get_widget_for_response(Gtk::RESPONSE_OK)) ok->grab_focus();
  while (box.run() == kCopy) Gtk::Clipboard::get()->set_text(product.title + "\n" + details);
}

}  // namespace windows
