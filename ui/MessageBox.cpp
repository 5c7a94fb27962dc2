/*
 * Translates between the flag word and answer codes of the message box and GTK's dialog. The low
 * four bits of the flags choose the buttons and the next four the icon. The constructor builds the
 * dialog from both; after it has run, its response and the same flags give the code returned.
 */
#include "ui/MessageBox.h"

namespace ui {
namespace {

const char* iconName(unsigned flags) {
  // The icon field is one value, not separate bits: MB_ICONWARNING, 0x30, is also error |
  // question, so the masked field is compared whole.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      return "dialog-error";
    case MB_ICONQUESTION:
      return "dialog-question";
    case MB_ICONWARNING:
      return "dialog-warning";
    case MB_ICONINFORMATION:
      return "dialog-information";
    default:
      return nullptr;
  }
}

Gtk::MessageType messageType(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      return Gtk::MESSAGE_ERROR;
    case MB_ICONQUESTION:
      return Gtk::MESSAGE_QUESTION;
    case MB_ICONWARNING:
      return Gtk::MESSAGE_WARNING;
    case MB_ICONINFORMATION:
      return Gtk::MESSAGE_INFO;
    default:
      return Gtk::MESSAGE_OTHER;
  }
}

}  // namespace

int messageBoxCode(int gtkResponse, unsigned flags) {
  switch (gtkResponse) {
    case Gtk::RESPONSE_YES:
      return IDYES;
    case Gtk::RESPONSE_NO:
      return IDNO;
    case Gtk::RESPONSE_OK:
      return IDOK;
    case Gtk::RESPONSE_CANCEL:
      return IDCANCEL;
    default:
      break;
  }
  // Other responses, such as closing the window, depend on the button set: MB_YESNO |
  // MB_ICONQUESTION is 0x24, masked to 4, giving IDNO.
  switch (flags & 0x0F) {
    case MB_YESNO:
      return IDNO;
    case MB_OKCANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

// The text is passed as plain text, not markup, and BUTTONS_NONE leaves the buttons to the calls
// below.
MessageBoxDialog::MessageBoxDialog(Gtk::Window* parent, const std::string& text, const std::string& caption,
                                   unsigned flags)
    : Gtk::MessageDialog(text, false, messageType(flags), Gtk::BUTTONS_NONE, true) {
  if (parent) set_transient_for(*parent);
  set_title(caption);
  set_role("MessageBox");
  // GTK 3 message dialogs show no icon of their own; the box shows the one its flags ask for.
  if (const char* name = iconName(flags)) {
    icon_.set_from_icon_name(name, Gtk::ICON_SIZE_DIALOG);
    set_image(icon_);
    // Showing the dialog does not show its children, so the icon needs its own call.
    icon_.show();
  }
  // Labels as the Chinese desktop shows them; the first button is the default, as there.
  switch (flags & 0x0F) {
    case MB_YESNO:
      add_button("是(_Y)", Gtk::RESPONSE_YES);
      add_button("否(_N)", Gtk::RESPONSE_NO);
      set_default_response(Gtk::RESPONSE_YES);
      break;
    case MB_OKCANCEL:
      add_button("确定", Gtk::RESPONSE_OK);
      add_button("取消", Gtk::RESPONSE_CANCEL);
      set_default_response(Gtk::RESPONSE_OK);
      break;
    default:
      add_button("确定", Gtk::RESPONSE_OK);
      set_default_response(Gtk::RESPONSE_OK);
      break;
  }
}

int messageBox(Gtk::Window* parent, const std::string& text, const std::string& caption, unsigned flags,
               const std::string& detail) {
  // run() blocks in a nested main loop until there is a response; the dialog is destroyed on
  // return.
  MessageBoxDialog dialog(parent, text, caption, flags);
  if (!detail.empty()) dialog.set_secondary_text(detail);
  return messageBoxCode(dialog.run(), flags);
}

}  // namespace ui
