/*
 * Runs the two modal dialogs behind the account commands. The name dialog repeats its question
 * until the caller's check accepts the name or the user gives up. The manager dialog keeps no
 * account data beyond the rows it shows: it reads the list through a callback, passes the chosen
 * id to the caller's actions and fills its rows again after each one. Its buttons follow the
 * selection.
 */
#include "windows/Main/AccountDialogs.h"

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/buttonbox.h>

namespace windows {

AccountNameDialog::AccountNameDialog(Gtk::Window& parent, const std::string& title, const std::string& name,
                                     std::function<std::string(const std::string&)> problemWith)
    : Gtk::Dialog(title, parent, true), problemWith_(std::move(problemWith)) {
  set_role("AccountName");
  set_resizable(false);
  add_button("取消", Gtk::RESPONSE_CANCEL);
  add_button("确定", Gtk::RESPONSE_OK);
  set_default_response(Gtk::RESPONSE_OK);
  name_.set_text(name);
  name_.set_max_length(web::kMaxAccountName);
  name_.set_width_chars(28);
  name_.set_placeholder_text("例如 门店A");
  name_.set_activates_default(true);
  label_.set_mnemonic_widget(name_);
  // get_text leaves out the mnemonic underscore, so a screen reader gets the plain label.
  name_.get_accessible()->set_name(label_.get_text());
  problem_.set_name("AccountNameProblem");
  problem_.set_xalign(0);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(label_, Gtk::PACK_SHRINK);
  row->pack_start(name_, Gtk::PACK_EXPAND_WIDGET);
  box->pack_start(*row, Gtk::PACK_SHRINK);
  box->pack_start(problem_, Gtk::PACK_SHRINK);
  box->set_border_width(12);
  get_content_area()->pack_start(*box, Gtk::PACK_EXPAND_WIDGET);
  box->show_all();
  // Must come after show_all, which would show the still empty problem line as well.
  problem_.hide();
}

// Any response other than 确定, closing the dialog included, ends the loop with nullopt. A refused
// name stays in the field for correction, with the reason beneath it.
std::optional<std::string> AccountNameDialog::ask() {
  while (run() == Gtk::RESPONSE_OK) {
    const std::string name = name_.get_text();
    const std::string problem = problemWith_(name);
    // The check sees the text as typed; the caller gets the cleaned form.
    if (problem.empty()) return web::cleanAccountName(name);
    // The text may carry what the user typed: escaped for the markup.
    problem_.set_markup("<span foreground=\"#c00000\">" + Glib::Markup::escape_text(problem) + "</span>");
    problem_.show();
    name_.grab_focus();
  }
  return std::nullopt;
}

AccountManagerDialog::AccountManagerDialog(Gtk::Window& parent, std::function<const web::AccountList&()> list,
                                           AccountActions actions)
    : Gtk::Dialog("账号管理", parent, true), list_(std::move(list)), actions_(std::move(actions)) {
  set_role("AccountManager");
  set_default_size(420, 300);
  add_button("关闭(_C)", Gtk::RESPONSE_CLOSE);
  store_ = Gtk::ListStore::create(columns_);
  view_.set_model(store_);
  view_.append_column("账号", columns_.name);
  view_.append_column("状态", columns_.state);
  view_.get_column(0)->set_expand(true);
  view_.get_accessible()->set_name("账号");
  view_.get_selection()->signal_changed().connect(sigc::mem_fun(*this, &AccountManagerDialog::followChoice));
  view_.signal_row_activated().connect([this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { openChosen(); });
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.set_shadow_type(Gtk::SHADOW_IN);
  scroll_.add(view_);
  open_.signal_clicked().connect([this] { openChosen(); });
  rename_.signal_clicked().connect([this] { act(actions_.rename); });
  remove_.signal_clicked().connect([this] { act(actions_.remove); });
  auto* buttons = Gtk::make_managed<Gtk::ButtonBox>(Gtk::ORIENTATION_VERTICAL);
  buttons->set_layout(Gtk::BUTTONBOX_START);
  buttons->set_spacing(6);
  for (auto* button : {&open_, &rename_, &remove_}) buttons->pack_start(*button, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_border_width(12);
  row->pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*buttons, Gtk::PACK_SHRINK);
  get_content_area()->pack_start(*row, Gtk::PACK_EXPAND_WIDGET);
  row->show_all();
  refill(web::kFirstAccount);
  view_.grab_focus();
}

// Rebuilds the rows from the current list and selects the account `select`. If that id is gone, as
// after a removal, the first row is selected instead, so a list with accounts in it has a choice.
void AccountManagerDialog::refill(const std::string& select) {
  store_->clear();
  for (const auto& account : list_().accounts()) {
    auto row = *store_->append();
    row[columns_.id] = account.id;
    row[columns_.name] = web::shownAccountName(list_().label(account.id));
    row[columns_.state] = actions_.isOpen(account.id) ? "已打开" : "";
    if (account.id == select) {
      view_.get_selection()->select(row);
      view_.set_cursor(store_->get_path(row));
    }
  }
  if (!view_.get_selection()->count_selected_rows() && !store_->children().empty()) {
    view_.get_selection()->select(store_->children().begin());
    view_.set_cursor(store_->get_path(store_->children().begin()));
  }
  // Called directly as well, so that the buttons are right whether or not the selection signalled
  // a change.
  followChoice();
}

// Gives the id from the column the view does not show, or an empty string when no row is selected;
// callers take the empty string as no choice.
std::string AccountManagerDialog::chosen() {
  auto it = view_.get_selection()->get_selected();
  return it ? Glib::ustring((*it)[columns_.id]).raw() : std::string();
}

void AccountManagerDialog::followChoice() {
  const std::string id = chosen();
  open_.set_sensitive(!id.empty());
  rename_.set_sensitive(!id.empty());
  // The program's own account keeps the program's folders: it cannot be removed.
  remove_.set_sensitive(!id.empty() && id != web::kFirstAccount);
}

void AccountManagerDialog::openChosen() {
  // The account's window comes to the front: the dialog is done.
  act(actions_.open);
  // Ends the dialog's run even if act found nothing to do.
  response(Gtk::RESPONSE_CLOSE);
}

// Takes its own copy of the id, because refill clears the rows it came from. The action may open a
// dialog of its own; the rows are read again once it returns, so a new name or state shows at
// once.
void AccountManagerDialog::act(const std::function<void(const std::string&)>& action) {
  const std::string id = chosen();
  if (id.empty() || !action) return;
  action(id);
  refill(id);
}

}  // namespace windows
