#pragma once
// The dialog of 代理设置…: follow the desktop's proxy setting (the default), no proxy, or a manual
// HTTP or SOCKS5 proxy with the addresses that bypass it. Every field has a mnemonic and a label
// a screen reader reads; 确定 checks the fields and keeps the dialog open, naming the problem,
// until they make sense.
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include <optional>

#include "web/settings/ProxySettings.h"

namespace windows {

class ProxyDialog : public Gtk::Dialog {
 public:
  ProxyDialog(Gtk::Window& parent, const web::ProxySettings& current);

  // Runs the dialog: the settings chosen, or nullopt when it was cancelled.
  std::optional<web::ProxySettings> ask();

 private:
  web::ProxyFields fields() const;
  void showProblem(const web::ProxyCheck& check);
  void followMode();
  Gtk::Label& fieldLabel(const char* text, Gtk::Widget& field);

  Gtk::Grid grid_;
  Gtk::RadioButton desktop_{"使用系统的代理设置(_S)", true};
  Gtk::RadioButton none_{"不使用代理(_N)", true};
  Gtk::RadioButton manual_{"手动设置代理(_M)", true};
  Gtk::ComboBoxText kind_;
  Gtk::Entry host_;
  Gtk::Entry port_;
  Gtk::Entry bypass_;
  Gtk::Label bypassHint_;
  Gtk::Label loginNote_;
  Gtk::Label problem_;
};

}  // namespace windows
