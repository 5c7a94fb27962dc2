#pragma once
// The modal message box, answering with the original platform's codes so callers compare against
// them (IDYES 6, IDNO 7, ...).
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <string>

namespace ui {

// Button sets and icons, combined with |, as in the original flag word.
inline constexpr unsigned MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// The code a dialog's GTK response stands for under the given flags. Closing the box without a
// button counts as the negative answer (Cancel, or No when there is no Cancel).
int messageBoxCode(int gtkResponse, unsigned flags);

// The box itself, modal over `parent` (may be null), with the buttons and icon its flags ask for and
// the first button as the default; not shown yet. For a box that is answered while the program goes
// on (show it and follow signal_response) or that carries more than its text.
class MessageBoxDialog : public Gtk::MessageDialog {
 public:
  MessageBoxDialog(Gtk::Window* parent, const std::string& text, const std::string& caption, unsigned flags);

 private:
  Gtk::Image icon_;
};

// Shows the box modal over `parent` (may be null) and returns the answer's code. A `detail`, when
// given, stands in smaller type beneath the text.
int messageBox(Gtk::Window* parent, const std::string& text, const std::string& caption, unsigned flags,
               const std::string& detail = {});

}  // namespace ui
