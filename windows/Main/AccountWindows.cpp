/*
 * Keeps the windows of several accounts side by side. The first account's window and engine come
 * from outside and stay for the whole run; a further account gets a seat holding its own engine
 * and window. Opening and closing change both the seats and the stored account list, so that
 * reopen can restore the windows later. A closed seat is only marked, and an idle callback frees
 * it once no dialog stands over its window and no data removal is running. Changes in the windows
 * end in updateIndicators, which merges the accounts into one state and emits it if it differs.
 */
#include "windows/Main/AccountWindows.h"

#include <glibmm/main.h>

#include <algorithm>
#include <filesystem>

#include "platform/Log.h"
#include "platform/StatusNotifierItem.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "web/downloads/DownloadNotices.h"
#include "web/settings/SiteData.h"
#include "windows/Main/AccountDialogs.h"
#include "windows/Main/MainWindow.h"

namespace windows {
// While one of the accounts' dialogs runs over a window, that window is not freed; afterwards it is,
// if it closed meanwhile.
class AccountWindows::DialogRunning {
 public:
  // The parent stays registered for the life of this object, and the idle callback in releaseLater
  // passes over a seat whose window is registered.
  DialogRunning(AccountWindows& accounts, Gtk::Window& parent) : accounts_(accounts), parent_(parent) {
    accounts_.dialogParents_.insert(&parent_);
  }
  ~DialogRunning() {
    accounts_.dialogParents_.erase(accounts_.dialogParents_.find(&parent_));
    // The callback may have passed over the window while the dialog ran, so another one is asked
    // for.
    accounts_.releaseLater();
  }
  DialogRunning(const DialogRunning&) = delete;
  DialogRunning& operator=(const DialogRunning&) = delete;

 private:
  AccountWindows& accounts_;
  Gtk::Window& parent_;
};

namespace {

constexpr unsigned kQuestion = ui::MB_YESNO | ui::MB_ICONINFORMATION;

// Deletes an account's folders; what cannot be deleted is logged.
void deleteFolders(const std::string& program, const std::string& id) {
  // The error_code overload does not throw, so one folder that cannot be deleted does not stop the
  // others. A folder that does not exist is no error.
  for (const auto& folder : web::accountFolders(program, id)) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error)
      platform::logWarning("account %s: cannot delete %s: %s", id.c_str(), folder.c_str(), error.message().c_str());
  }
}

}  // namespace

// While an account's window is out of sight (minimised, or hidden in the tray) for a while, its
// engine gives back what it can; its page is never ended or reloaded for it.
class AccountWindows::OutOfSight {
 public:
  static constexpr unsigned kSeconds = 60;

  OutOfSight(MainWindow& window, std::string id) : window_(window), id_(std::move(id)) {
    Gtk::Window& w = window_.window();
    state_ = w.signal_window_state_event().connect(
        [this](GdkEventWindowState* e) {
          // Minimising does not hide a GTK window, so this state is tracked apart from visibility.
          // Returning false lets other handlers see the event.
          iconified_ = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
          follow();
          return false;
        },
        false);
    shown_ = w.signal_show().connect([this] { follow(); });
    hidden_ = w.signal_hide().connect([this] { follow(); });
  }
  // The handlers and the timer capture this, so none may outlive it.
  ~OutOfSight() {
    for (auto* c : {&state_, &shown_, &hidden_, &timer_}) c->disconnect();
  }
  OutOfSight(const OutOfSight&) = delete;
  OutOfSight& operator=(const OutOfSight&) = delete;

 private:
  bool outOfSight() const { return iconified_ || !window_.window().get_visible(); }
  // Starts the wait when the window goes out of sight and cancels it when it is back. A running
  // wait is not restarted: a window minimised at second 0 and hidden at second 40 still reaches
  // the release at second 60.
  void follow() {
    if (!outOfSight()) {
      timer_.disconnect();
    } else if (!timer_.connected()) {
      timer_ = Glib::signal_timeout().connect_seconds(
          [this] {
            if (outOfSight() && window_.engine()) {
              window_.engine()->releaseMemory();
              platform::logMessage("account %s out of sight: its engine's memory cache given back", id_.c_str());
            }
            // One release per wait; the next window event while out of sight starts another.
            return false;
          },
          kSeconds);
    }
  }

  MainWindow& window_;
  std::string id_;
  bool iconified_ = false;
  sigc::connection state_, shown_, hidden_, timer_;
};

// An account after the first with its engine and its window, while it is open (or being closed).
struct AccountWindows::Seat {
  std::string id;
  std::unique_ptr<web::WebEngine> engine;
  std::unique_ptr<MainWindow> window;
  sigc::connection indicators, focus;
  std::unique_ptr<OutOfSight> outOfSight;
  bool closed = false;                      // its window closed: freed from the main loop
  std::unique_ptr<web::SiteData> clearing;  // the account's data being removed, before the engine goes
  bool deleteFolders = false;               // the account was removed: its folders go after its engine
  // The order matters. The signals go first, so that tearing down the window cannot call back into
  // updateIndicators; then the observer that refers to the window and the data removal that works
  // on the engine; the window and its engine come last.
  ~Seat() {
    indicators.disconnect();
    focus.disconnect();
    outOfSight.reset();
    clearing.reset();
    window.reset();  // the window's browsers before their engine
    engine.reset();
  }
};

// The first account has no seat: its window and engine are only referred to here, and firstOpen_
// says whether it counts as open.
AccountWindows::AccountWindows(const Product& product, MainWindow& first, web::WebEngine& firstEngine)
    : product_(product), first_(first), settings_(firstEngine.settings()) {
  firstIndicators_ =
      first_.attention().signalChanged().connect([this](const DesktopIndicators&) { updateIndicators(); });
  firstFocus_ = followFocus(first_, web::kFirstAccount);
  firstOutOfSight_ = std::make_unique<OutOfSight>(first_, web::kFirstAccount);
}

AccountWindows::~AccountWindows() {
  // The idle callback captures this and works on seats_, so it is cancelled before either goes.
  release_.disconnect();
  firstIndicators_.disconnect();
  firstFocus_.disconnect();
  seats_.clear();
}

const web::AccountList& AccountWindows::list() const {
  return settings_.accounts();
}

// Puts the account commands into a window's menu. The commands keep a reference to `window` as the
// parent of their dialogs, so it must live as long as they can be chosen.
void AccountWindows::addCommands(skin::SkinFrame& frame, Gtk::Window& window) {
  frame.addMenuCommand("新建账号窗口(_W)…", [this, &window] { newAccount(window); });
  frame.addMenuCommand("账号管理(_G)…", [this, &window] { manage(window); });
  frame.addMenuCheck(
      "关闭时最小化到托盘(_T)", [this] { return settings_.closeToTray(); },
      [this](bool on) { settings_.setCloseToTray(on); });
}

sigc::connection AccountWindows::followFocus(MainWindow& window, const std::string& id) {
  return window.window().property_is_active().signal_changed().connect([this, &window, id] {
    // Losing the focus changes nothing, so lastActive_ still names the last used account when the
    // user has gone to another program.
    if (window.window().is_active()) lastActive_ = id;
  });
}

// Needs both the user's setting and a tray that is present now; without a tray a hidden window
// would have no icon to bring it back.
bool AccountWindows::closesToTray() const {
  if (!settings_.closeToTray()) return false;
  ui::Application* app = ui::Application::current();
  return app && platform::trayPresent(app->sessionBus());
}

// Tries the account used last, then the first open one in list order. If none is open, the first
// account is opened again.
void AccountWindows::presentLatest() {
  if (MainWindow* latest = window(lastActive_)) {
    latest->bringToFront();
    return;
  }
  const std::vector<MainWindow*> open = openWindows();
  if (!open.empty())
    open.front()->bringToFront();
  else
    AccountWindows::open(web::kFirstAccount);
}

void AccountWindows::reopen() {
  for (const auto& account : list().accounts())
    if (account.id != web::kFirstAccount && account.open) open(account.id);
  // With no further window opened, nothing has come in front of the first one.
  if (seats_.empty()) return;
  // The launcher handed over to the first account's window: it stays in front.
  first_.bringToFront();
}

// A seat marked closed counts as gone, although its window and engine exist until the idle
// callback frees them.
AccountWindows::Seat* AccountWindows::seat(const std::string& id) const {
  for (const auto& s : seats_)
    if (s->id == id && !s->closed) return s.get();
  return nullptr;
}

MainWindow* AccountWindows::window(const std::string& id) const {
  if (id == web::kFirstAccount) return firstOpen_ ? &first_ : nullptr;
  const Seat* s = seat(id);
  return s ? s->window.get() : nullptr;
}

// The order is that of the account list, not of opening. A removed account is left out at once, as
// it is no longer in the list.
std::vector<MainWindow*> AccountWindows::openWindows() const {
  std::vector<MainWindow*> open;
  for (const auto& account : list().accounts())
    if (MainWindow* w = window(account.id)) open.push_back(w);
  return open;
}

// Edits a copy of the list and stores it before opening, because open looks the id up in the
// stored list and ignores an unknown one.
std::string AccountWindows::create(const std::string& name) {
  web::AccountList accounts = list();
  const std::string id = accounts.add(name);
  settings_.setAccounts(accounts);
  platform::logMessage("account %s made", id.c_str());
  open(id);
  return id;
}

// Brings an open account's window to the front, or builds engine and window for one that is not
// open. The first account is only marked open and shown again, since its window was never freed.
void AccountWindows::open(const std::string& id) {
  if (id == web::kFirstAccount) {
    firstOpen_ = true;
    first_.bringToFront();
    updateIndicators();
    return;
  }
  const web::Account* account = list().find(id);
  if (!account) return;
  if (Seat* s = seat(id)) {
    s->window->bringToFront();
    return;
  }
  auto made = std::make_unique<Seat>();
  made->id = id;
  // Made before the window, whose role carries a plain pointer to it. The engine works in folders
  // derived from the account's id.
  made->engine = std::make_unique<web::WebEngine>("WebEngine " + id, product_.web,
                                                  web::WebEngineFolders::forAccount(product_.web.programName, id));
  AccountSeat role{.name = account->name,
                   .engine = made->engine.get(),
                   .addCommands = [this](skin::SkinFrame& frame, Gtk::Window& window) { addCommands(frame, window); },
                   .close = [this, id](ui::CloseAction& action) { close(id, action); }};
  made->window = std::make_unique<MainWindow>(product_, std::move(role));
  made->indicators =
      made->window->attention().signalChanged().connect([this](const DesktopIndicators&) { updateIndicators(); });
  made->focus = followFocus(*made->window, id);
  made->outOfSight = std::make_unique<OutOfSight>(*made->window, id);
  made->window->bringToFront();
  // The seat must be in seats_ before updateIndicators runs, or the new account would be missing
  // from the counts and the tray menu.
  seats_.push_back(std::move(made));
  setOpen(id, true);
  updateIndicators();
}

// Stores the mark that reopen reads to decide which windows to bring back.
void AccountWindows::setOpen(const std::string& id, bool open) {
  web::AccountList accounts = list();
  accounts.setOpen(id, open);
  settings_.setAccounts(accounts);
}

void AccountWindows::rename(const std::string& id, const std::string& name) {
  web::AccountList accounts = list();
  accounts.rename(id, name);
  settings_.setAccounts(accounts);
  // Reads the name back from the stored list, so the window shows what was kept rather than what
  // was passed in. An unknown id gives an empty name and finds no window.
  const std::string now = list().find(id) ? list().find(id)->name : "";
  if (id == web::kFirstAccount)
    first_.showAccountName(now);
  else if (Seat* s = seat(id))
    s->window->showAccountName(now);
  // The new name also goes into the tray's account items and the notification prefixes.
  updateIndicators();
}

void AccountWindows::remove(const std::string& id) {
  if (id == web::kFirstAccount || !list().find(id)) return;
  web::AccountList accounts = list();
  accounts.remove(id);
  settings_.setAccounts(accounts);
  platform::logMessage("account %s removed", id.c_str());
  // Searches seats_ directly, because seat() skips closed ones: an account whose window has just
  // closed may still have a live engine, and its folders must wait for that.
  const auto it = std::find_if(seats_.begin(), seats_.end(), [&](const auto& s) { return s->id == id; });
  if (it == seats_.end()) {
    deleteFolders(product_.web.programName, id);
    return;
  }
  // The engine first forgets what it holds of the account, so that nothing it still writes brings
  // a folder back; then the engine goes, then the folders.
  Seat& s = **it;
  s.window->hide();
  // The seat counts as closed from here on, but stays in seats_ while clearing is set. The
  // reference s stays valid even if open adds a seat, since the vector holds pointers.
  s.closed = s.deleteFolders = true;
  s.clearing = std::make_unique<web::SiteData>(*s.engine);
  s.clearing->removeAll([this, &s] {
    s.clearing.reset();
    releaseLater();
  });
  updateIndicators();
  // The case when the first account's window was closed earlier and the removed account had the
  // last open one.
  if (openWindows().empty()) open(web::kFirstAccount);
}

// Decides what closing an account's window means. An action left untouched hides the window, which
// serves the tray, the first account and a further account alike; a further account's window is
// then freed as well.
void AccountWindows::close(const std::string& id, ui::CloseAction& action) {
  MainWindow* closing = window(id);
  if (!closing) return;
  // Hidden in the tray, the account stays open: its page goes on, the tray brings it back.
  if (closesToTray()) return;
  // Closing the last open window means leaving the program, so the exit question decides. The
  // account's stored open mark is not cleared on this path.
  if (openWindows().size() <= 1) {
    closing->askToExit(action, downloadsNote());
    return;
  }
  if (id == web::kFirstAccount) {
    // The program's own account stays loaded behind its hidden window, its downloads with it.
    firstOpen_ = false;
    updateIndicators();
    return;  // action stays Hide
  }
  Seat* s = seat(id);
  // Closing a further account ends its engine and with it its downloads, so the user is asked
  // while some are running. Any answer but yes keeps the window and the seat as they are.
  const auto running = s->engine->downloads().running();
  if (!running.empty() &&
      ui::messageBox(&closing->window(), "确实要关闭这个账号的窗口吗？", "提示", kQuestion,
                     web::runningDownloadsNote(running) + "\n关闭窗口会停止这些下载。") != ui::IDYES) {
    action = ui::CloseAction::None;
    return;
  }
  s->closed = true;
  setOpen(id, false);
  platform::logMessage("account %s closed", id.c_str());
  // This runs within the window's own close handling, so the window cannot be destroyed here.
  releaseLater();
  updateIndicators();
}

// Frees closed seats from the main loop, with at most one callback pending. A seat passed over is
// not polled for: the end of the dialog or of the data removal calls this again.
void AccountWindows::releaseLater() {
  if (release_.connected()) return;
  release_ = Glib::signal_idle().connect([this] {
    std::vector<std::string> removed;
    std::erase_if(seats_, [&](const std::unique_ptr<Seat>& seat) {
      // Not while a dialog of the accounts stands over the window: it goes once the dialog is done.
      if (!seat->closed || seat->clearing || dialogParents_.contains(&seat->window->window())) return false;
      if (seat->deleteFolders) removed.push_back(seat->id);
      return true;
    });
    // By now erase_if has destroyed the seats, so the engines have let go of these folders.
    for (const auto& id : removed) deleteFolders(product_.web.programName, id);
    return false;
  });
}

// Covers the first account even when its window is closed, because its downloads go on behind it.
std::string AccountWindows::downloadsNote() const {
  std::vector<web::RunningDownload> running = first_.engine()->downloads().running();
  for (const auto& s : seats_)
    if (!s->closed) {
      const auto more = s->engine->downloads().running();
      running.insert(running.end(), more.begin(), more.end());
    }
  return web::runningDownloadsNote(running);
}

// Asks the exit question over one window for the whole program. With no window open, the first
// account's hidden one asks. The action is a local that nobody reads afterwards, as no window is
// being closed here.
void AccountWindows::exit() {
  const std::vector<MainWindow*> open = openWindows();
  if (open.empty()) {
    ui::CloseAction action = ui::CloseAction::Hide;
    first_.askToExit(action, downloadsNote());
    return;
  }
  // The window the user works in: the active one, else the first account's.
  MainWindow* asking = open.front();
  for (MainWindow* w : open)
    if (w->window().is_active()) asking = w;
  asking->bringToFront();
  ui::CloseAction action = ui::CloseAction::Hide;
  asking->askToExit(action, downloadsNote());
}

// Merges the accounts into one state: with 2 unread in the first account and 3 in another, unread
// is 5; urgent is set if one of them is, and the progress covers the downloads together.
void AccountWindows::updateIndicators() {
  DesktopIndicators now;
  std::vector<web::RunningDownload> running = first_.engine()->downloads().running();
  // The first account's page runs on behind its hidden window: its count still counts.
  now.unread = first_.attention().indicators().unread;
  now.urgent = first_.attention().indicators().urgent;
  for (const auto& s : seats_) {
    if (s->closed) continue;
    now.unread += s->window->attention().indicators().unread;
    now.urgent = now.urgent || s->window->attention().indicators().urgent;
    const auto more = s->engine->downloads().running();
    running.insert(running.end(), more.begin(), more.end());
  }
  now.progress = web::downloadsProgress(running);
  // With a single open window the account list stays empty, and the tray then shows no account
  // items.
  const std::vector<MainWindow*> open = openWindows();
  if (open.size() > 1)
    for (const auto& account : list().accounts())
      if (MainWindow* w = window(account.id))
        now.accounts.push_back(
            {account.id, web::shownAccountName(list().label(account.id)), w->attention().indicators().unread});
  // A notification says whose it is while more than one account is open.
  for (const auto& account : list().accounts())
    if (MainWindow* w = window(account.id))
      w->engine()->notifications().setTitlePrefix(
          open.size() > 1 ? web::shownAccountName(list().label(account.id)) + " - " : "");
  // Many signals lead here without a visible change; those end at this comparison. shown_ is
  // stored before the signal, so a listener that leads back here compares with the new state.
  if (now == shown_) return;
  shown_ = now;
  indicatorsChanged_.emit(shown_);
}

void AccountWindows::newAccount(Gtk::Window& parent) {
  // Declared before the dialog, so it is destroyed after it: the parent window outlasts the
  // dialog.
  const DialogRunning running(*this, parent);
  AccountNameDialog dialog(parent, "新建账号窗口", "",
                           [this](const std::string& name) { return list().problemWith(name); });
  if (const auto name = dialog.ask()) {
    // The modal dialog goes out of the way before the new window comes to the front.
    dialog.hide();
    create(*name);
  }
}

// The parent may itself belong to an account closed or removed from this dialog. Its window is
// then hidden but kept until `running` ends, which also covers the rename and removal questions
// asked over it.
void AccountWindows::manage(Gtk::Window& parent) {
  const DialogRunning running(*this, parent);
  AccountManagerDialog dialog(parent, [this]() -> const web::AccountList& { return list(); },
                              {.open = [this](const std::string& id) { open(id); },
                               .rename = [this, &parent](const std::string& id) { askToRename(parent, id); },
                               .remove = [this, &parent](const std::string& id) { askToRemove(parent, id); },
                               .isOpen = [this](const std::string& id) { return isOpen(id); }});
  dialog.run();
}

void AccountWindows::askToRename(Gtk::Window& parent, const std::string& id) {
  // Starts from the present label and passes the id to the check, so that it knows which account
  // the name is for.
  AccountNameDialog dialog(parent, "重命名账号", list().label(id),
                           [this, id](const std::string& name) { return list().problemWith(name, id); });
  if (const auto name = dialog.ask()) rename(id, *name);
}

// Removes the account only on an explicit yes; closing the question leaves it untouched.
void AccountWindows::askToRemove(Gtk::Window& parent, const std::string& id) {
  const std::string name = web::shownAccountName(list().label(id));
  if (ui::messageBox(&parent, "确实要删除账号“" + name + "”吗？", "提示", kQuestion,
                     "这个账号在本机保存的登录信息和网站数据（Cookie、本地存储、缓存和设置）都会被删除，无法恢复。") ==
      ui::IDYES)
    remove(id);
}

}  // namespace windows
