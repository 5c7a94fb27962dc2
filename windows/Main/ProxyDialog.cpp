/*
 * Builds a modal proxy form and runs it until its input passes the check or the user gives up. The
 * constructor fills the widgets from the current settings, and followMode() enables the manual
 * fields to match the selected radio button. ask() drives the rest: fields() collects the raw
 * input, web::checkProxy() judges it, and showProblem() displays a rejection before the next
 * round. The widgets hold the only copy of the input, so what was typed survives a rejected round.
 */
#include "windows/Main/ProxyDialog.h"

#include <glibmm/markup.h>

namespace windows {
namespace {

// The order is shared: index 0 stands for HTTP and 1 for SOCKS5 where the constructor fills and
// selects the list and where fields() reads it back.
constexpr const char* kKindIds[] = {"http", "socks5"};

}  // namespace

ProxyDialog::ProxyDialog(Gtk::Window& parent, const web::ProxySettings& current)
    : Gtk::Dialog("代理设置", parent, true) {
  set_role("ProxySettings");
  set_resizable(false);
  add_button("取消", Gtk::RESPONSE_CANCEL);
  add_button("确定", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);

  // Grouped before the initial choice is set, so that activating one button releases the others.
  none_.join_group(desktop_);
  manual_.join_group(desktop_);
  (current.mode == web::ProxyMode::Manual ? manual_
   : current.mode == web::ProxyMode::None ? none_
                                          : desktop_)
      .set_active(true);
  // Connected after the initial choice, so the constructor calls followMode() itself at the end. A
  // later switch toggles two buttons and runs the handler twice, which is harmless because it only
  // reads the current state.
  for (auto* choice : {&desktop_, &none_, &manual_})
    choice->signal_toggled().connect(sigc::mem_fun(*this, &ProxyDialog::followMode));

  kind_.append(kKindIds[0], "HTTP");
  kind_.append(kKindIds[1], "SOCKS5");
  kind_.set_active_id(kKindIds[current.kind == web::ProxyKind::Socks5 ? 1 : 0]);
  host_.set_text(current.host);
  host_.set_width_chars(28);
  host_.set_placeholder_text("例如 proxy.example.com 或 192.168.1.1");
  // A port of 0 or less appears as an empty field, while 8080 appears as "8080".
  port_.set_text(current.port > 0 ? std::to_string(current.port) : "");
  port_.set_max_length(5);
  port_.set_width_chars(6);
  // Only a hint to input methods: letters can still be typed, so the port stays text until
  // checkProxy() sees it.
  port_.set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  bypass_.set_text(web::bypassText(current.bypass));
  bypass_.set_width_chars(28);  // a long list scrolls in the field; the dialog keeps its width
  for (auto* entry : {&host_, &port_, &bypass_}) entry->set_activates_default(true);

  bypassHint_.set_text("多个地址用逗号分开，例如 localhost, 127.0.0.1, *.example.com, 192.168.0.0/16");
  loginNote_.set_text("代理服务器要求登录时，软件会询问用户名和密码；密码不会写进设置文件。");
  problem_.set_name("ProxyProblem");
  for (auto* note : {&bypassHint_, &loginNote_, &problem_}) {
    note->set_xalign(0);
    note->set_line_wrap(true);
    // A word longer than a line (what the user typed, quoted back) breaks where it must, so the
    // dialog keeps its width.
    note->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    note->set_max_width_chars(52);
  }
  bypassHint_.get_style_context()->add_class("dim-label");

  grid_.set_row_spacing(6);
  grid_.set_column_spacing(8);
  grid_.set_border_width(12);
  grid_.attach(desktop_, 0, 0, 4);
  grid_.attach(none_, 0, 1, 4);
  grid_.attach(manual_, 0, 2, 4);
  // The manual proxy's fields, indented under their choice.
  grid_.attach(fieldLabel("类型(_T)：", kind_), 0, 3);
  grid_.attach(kind_, 1, 3);
  grid_.attach(fieldLabel("服务器(_H)：", host_), 0, 4);
  grid_.attach(host_, 1, 4);
  grid_.attach(fieldLabel("端口(_P)：", port_), 2, 4);
  grid_.attach(port_, 3, 4);
  grid_.attach(fieldLabel("不使用代理的地址(_B)：", bypass_), 0, 5);
  grid_.attach(bypass_, 1, 5, 3);
  grid_.attach(bypassHint_, 1, 6, 3);
  grid_.attach(loginNote_, 0, 7, 4);
  grid_.attach(problem_, 0, 8, 4);
  get_content_area()->pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
  grid_.show_all();
  // Must follow show_all(), which would otherwise reveal the empty problem line.
  problem_.hide();
  followMode();
}

Gtk::Label& ProxyDialog::fieldLabel(const char* text, Gtk::Widget& field) {
  // The label names its field for the keyboard (Alt and the letter) and for a screen reader.
  auto* label = Gtk::make_managed<Gtk::Label>(text, true);
  label->set_mnemonic_widget(field);
  // get_text() drops the mnemonic underscore, so the accessible name has "(P)" where the label
  // source has "(_P)".
  field.get_accessible()->set_name(label->get_text());
  label->set_xalign(1);
  label->set_margin_start(24);
  return *label;
}

// Disables the manual fields without clearing them, so their values return when the manual choice
// is selected again.
void ProxyDialog::followMode() {
  const bool manual = manual_.get_active();
  for (Gtk::Widget* field : {static_cast<Gtk::Widget*>(&kind_), static_cast<Gtk::Widget*>(&host_),
                             static_cast<Gtk::Widget*>(&port_), static_cast<Gtk::Widget*>(&bypass_)}) {
    field->set_sensitive(manual);
    // Finds the captions through the mnemonic link that fieldLabel() set.
    for (Gtk::Widget* label : field->list_mnemonic_labels()) label->set_sensitive(manual);
  }
  bypassHint_.set_sensitive(manual);
}

web::ProxyFields ProxyDialog::fields() const {
  const web::ProxyMode mode = manual_.get_active() ? web::ProxyMode::Manual
                              : none_.get_active() ? web::ProxyMode::None
                                                   : web::ProxyMode::Desktop;
  return {.mode = mode,
          .kind = kind_.get_active_id() == kKindIds[1] ? web::ProxyKind::Socks5 : web::ProxyKind::Http,
          .host = host_.get_text(),
          .port = port_.get_text(),
          .bypass = bypass_.get_text()};
}

void ProxyDialog::showProblem(const web::ProxyCheck& check) {
  // The text may carry what the user typed: escaped for the markup.
  problem_.set_markup("<span foreground=\"#c00000\">" + Glib::Markup::escape_text(web::proxyProblemText(check)) +
                      "</span>");
  problem_.show();
  // Any problem other than a bad port or bypass list puts the focus on the host field.
  Gtk::Entry& field = check.problem == web::ProxyProblem::BadPort     ? port_
                      : check.problem == web::ProxyProblem::BadBypass ? bypass_
                                                                      : host_;
  field.grab_focus();
}

std::optional<web::ProxySettings> ProxyDialog::ask() {
  // Cancel and closing the window both give a response other than OK, which ends the loop without
  // settings.
  while (run() == Gtk::RESPONSE_OK) {
    const web::ProxyCheck check = web::checkProxy(fields());
    if (check.settings) return check.settings;
    showProblem(check);
  }
  return std::nullopt;
}

}  // namespace windows
