#include "web/dialogs/ScriptDialogs.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glibmm/main.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <utility>

#include "platform/DisplayText.h"
#include "platform/Log.h"
#include "ui/MessageBox.h"
#include "ui/ScrolledText.h"
#include "web/WebKitBoxedPtr.h"

namespace web {
namespace {

// What a page's question before leaving says: the engine's text is English, the page's own ignored.
constexpr const char* kLeaveQuestion = "要离开此页面吗？\n您所做的更改可能不会保存。";
constexpr const char* kStopText = "阻止此页面再显示对话框";
// The message of the web process's module that names the frame of the next dialog.
constexpr const char* kDialogOrigin = "dialog-origin";

unsigned boxFlags(WebKitScriptDialogType type) {
  switch (type) {
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      return ui::MB_OK | ui::MB_ICONINFORMATION;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      return ui::MB_OKCANCEL | ui::MB_ICONWARNING;
    default:
      return ui::MB_OKCANCEL | ui::MB_ICONQUESTION;
  }
}

// The answer of a dialog nobody sees: an alert dismissed, a confirm declined, a prompt without text
// (null); before leaving a page, leave, or the user could never go.
void answerUnseen(WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
}

Gtk::Window* windowOf(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top) ? Glib::wrap(GTK_WINDOW(top)) : nullptr;
}

// The part of the screen the box may take: the work area of the parent's monitor.
Gdk::Rectangle screenArea(Gtk::Window* parent) {
  Gdk::Rectangle area(0, 0, 800, 600);
  auto display = Gdk::Display::get_default();
  if (!display) return area;
  Glib::RefPtr<Gdk::Monitor> monitor;
  if (parent && parent->get_window()) monitor = display->get_monitor_at_window(parent->get_window());
  if (!monitor) monitor = display->get_primary_monitor();
  if (!monitor && display->get_n_monitors() > 0) monitor = display->get_monitor(0);
  if (monitor) monitor->get_workarea(area);
  return area;
}

// Room in the box around its text: title bar, icon, entry, check box and buttons.
constexpr int kAroundText = 280;
constexpr int kTextWidth = 460;

}  // namespace

std::string scriptDialogCaption(const std::string& address) {
  const SecurityOriginPtr origin(webkit_security_origin_new_for_uri(address.c_str()));
  if (!origin) return "此网页显示";
  const char* host = webkit_security_origin_get_host(origin.get());
  const guint16 port = webkit_security_origin_get_port(origin.get());  // 0: the scheme's own
  std::string caption = host && *host ? host : "";
  if (caption.empty()) return "此网页显示";
  if (port != 0) caption.append(":").append(std::to_string(port));
  return platform::plainTitle(caption.c_str()) + " 显示";
}

struct ScriptDialogs::Shown {
  Shown(WebKitScriptDialog* page, Gtk::Window* parent, const std::string& message, const std::string& caption,
        const Gdk::Rectangle& area)
      : dialog(webkit_script_dialog_ref(page)),
        type(webkit_script_dialog_get_dialog_type(page)),
        box(parent, "", caption, boxFlags(type)),
        text(message, std::min(kTextWidth, area.get_width() - 120), std::max(100, area.get_height() - kAroundText)) {}
  ~Shown() { parentShown.disconnect(); }

  ScriptDialogPtr dialog;  // the page's, answered when the box is
  WebKitScriptDialogType type;
  ui::MessageBoxDialog box;
  ui::ScrolledText text;         // the page's text, of any size: in a view that scrolls, in place of the box's label
  sigc::connection parentShown;  // while its window is hidden: the box comes with the window
  Gtk::Entry entry;
  Gtk::CheckButton stop{kStopText};
};

ScriptDialogs::ScriptDialogs(WebKitWebView* view, std::function<void(bool showing)> onShowing)
    : view_(view), onShowing_(std::move(onShowing)) {
  g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onProcessEnded), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(onMessage), this);
}

gboolean ScriptDialogs::onMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  if (g_strcmp0(webkit_user_message_get_name(message), kDialogOrigin) != 0) return FALSE;
  GVariant* origin = webkit_user_message_get_parameters(message);
  if (origin && g_variant_is_of_type(origin, G_VARIANT_TYPE_STRING))
    static_cast<ScriptDialogs*>(self)->nextOrigin_ = g_variant_get_string(origin, nullptr);
  return TRUE;
}

ScriptDialogs::~ScriptDialogs() {
  g_signal_handlers_disconnect_by_data(view_, this);
  release_.disconnect();
  // An open box goes with the browser (members end here), its page's dialog answered as dismissed.
}

gboolean ScriptDialogs::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* dialogs = static_cast<ScriptDialogs*>(self);
  const std::optional<std::string> origin = std::exchange(dialogs->nextOrigin_, std::nullopt);
  // One at a time: the page's process waits on the open one. Anything else is answered unseen.
  if (dialogs->flood_.stopped() || dialogs->shown_) {
    answerUnseen(dialog);
    return TRUE;
  }
  const bool offerStop = dialogs->flood_.opened(DialogFlood::Clock::now());
  const char* uri = webkit_web_view_get_uri(dialogs->view_);
  dialogs->show(dialog, offerStop, origin.value_or(uri ? uri : ""));
  return TRUE;
}

void ScriptDialogs::show(WebKitScriptDialog* dialog, bool offerStop, const std::string& asker) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const std::string text =
      type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM ? kLeaveQuestion : webkit_script_dialog_get_message(dialog);
  Gtk::Window* parent = windowOf(view_);
  shown_ = std::make_unique<Shown>(dialog, parent, text, scriptDialogCaption(asker), screenArea(parent));
  Shown& shown = *shown_;
  shown.box.set_role("ScriptDialog");
  // Wide enough for the title bar to show the host whole, short as the page's text may be.
  shown.box.set_default_size(400, -1);
  Gtk::Box* area = shown.box.get_message_area();
  for (Gtk::Widget* label : area->get_children())
    if (dynamic_cast<Gtk::Label*>(label)) label->hide();
  shown.text.set_name("ScriptDialogText");
  area->pack_start(shown.text, Gtk::PACK_EXPAND_WIDGET);
  shown.text.show();
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    shown.entry.set_text(webkit_script_dialog_prompt_get_default_text(dialog));
    shown.entry.set_activates_default(true);
    area->pack_start(shown.entry, Gtk::PACK_SHRINK);
    shown.entry.show();
  }
  if (offerStop) {
    area->pack_start(shown.stop, Gtk::PACK_SHRINK);
    shown.stop.show();
  }
  shown.box.signal_response().connect([this](int response) { answer(response); });
  // A page that asks while its window is still hidden (the main window under the launcher) has
  // its box when the window comes: a box over a window that is not there yet stands on its own,
  // and the window, raised when it comes, would hide the box it waits on.
  if (parent && !parent->get_mapped()) {
    shown.parentShown = parent->signal_map_event().connect(
        [this, parent](GdkEventAny*) {
          shown_->box.set_transient_for(*parent);
          shown_->box.show();
          shown_->parentShown.disconnect();
          return false;
        },
        true);
  } else {
    shown.box.show();
  }
  onShowing_(true);
}

void ScriptDialogs::answer(int response) {
  if (!shown_) return;
  Shown& shown = *shown_;
  const bool ok = response == Gtk::RESPONSE_OK;
  WebKitScriptDialog* dialog = shown.dialog.get();
  if (shown.type == WEBKIT_SCRIPT_DIALOG_CONFIRM || shown.type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, ok);
  if (shown.type == WEBKIT_SCRIPT_DIALOG_PROMPT && ok)
    webkit_script_dialog_prompt_set_text(dialog, shown.entry.get_text().c_str());
  if (shown.stop.get_visible() && shown.stop.get_active()) {
    const char* uri = webkit_web_view_get_uri(view_);
    flood_.stop(siteOf(uri ? uri : ""));
    platform::logMessage("the user stopped the page's dialogs: they are answered unseen until a page of another site");
  }
  flood_.answered(DialogFlood::Clock::now());
  shown.dialog.reset();
  retire();
  onShowing_(false);
}

void ScriptDialogs::retire() {
  shown_->box.hide();
  retired_ = std::move(shown_);
  release_.disconnect();
  release_ = Glib::signal_idle().connect([this] {
    retired_.reset();
    return false;
  });
}

void ScriptDialogs::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  auto* dialogs = static_cast<ScriptDialogs*>(self);
  dialogs->flood_.pageChanged(siteOf(uri ? uri : ""));
  dialogs->nextOrigin_.reset();  // a frame of the page before cannot ask any more
}

void ScriptDialogs::onProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  auto* dialogs = static_cast<ScriptDialogs*>(self);
  if (!dialogs->shown_) return;
  platform::logMessage("the page's dialog is closed with the page's process");
  dialogs->shown_->dialog.reset();
  dialogs->retire();
  dialogs->onShowing_(false);
}

}  // namespace web
