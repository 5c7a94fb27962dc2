/*
 * Shows a notice over the page when its web process stays silent. Input on the view sends a
 * trivial script through ask(), while WebKit's responsive property reports independently; both arm
 * the one timer_. When it fires, stuck() decides from questionOpen_, dialogShowing_ and the
 * engine's property whether the notice appears. onAnswer() closes the question, and hide() drops
 * notice and timer together, so a hidden notice cannot be brought back by an old deadline.
 */
#include "web/failures/ResponsivenessWatch.h"

#include <glibmm/main.h>

#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "ui/WidgetStyle.h"

namespace web {

ResponsivenessWatch::ResponsivenessWatch(WebKitWebView* view, Gtk::Overlay& overlay, const PageColours& colours,
                                         std::function<void()> reload)
    : view_(view), reload_(std::move(reload)), cancellable_(platform::adoptGObject(g_cancellable_new())) {
  notice_.set_name("UnresponsivePage");
  notice_.set_halign(Gtk::ALIGN_CENTER);
  notice_.set_valign(Gtk::ALIGN_CENTER);
  notice_.set_border_width(24);
  const std::string background = cssColour(colours.background, "#e7e7e7");
  const std::string text = cssColour(colours.text, "#333333");
  const std::string accent = cssColour(colours.accent, "#2f6fb3");
  ui::applyCss(notice_, "box{background-color:" + background + ";border:1px solid #888888;border-radius:6px}");
  for (Gtk::Label* label : {&heading_, &detail_}) ui::applyCss(*label, "label{color:" + text + "}");
  ui::applyCss(reloadButton_, "button{background-image:none;background-color:" + accent + ";border-color:" + accent +
                                  ";box-shadow:none;color:#ffffff}");
  heading_.set_markup("<span size=\"x-large\" weight=\"bold\">页面没有响应</span>");
  detail_.set_text("页面正忙或已停止工作。可以再等一会儿，或者重新加载页面。");
  buttons_.set_halign(Gtk::ALIGN_CENTER);
  buttons_.pack_start(wait_);
  buttons_.pack_start(reloadButton_);
  notice_.pack_start(heading_);
  notice_.pack_start(detail_);
  notice_.pack_start(buttons_);
  heading_.show();
  detail_.show();
  wait_.show();
  reloadButton_.show();
  buttons_.show();
  // Keeps a show_all() on the window from revealing the notice. Its children were shown one by one
  // above, so notice_.show() is enough later.
  notice_.set_no_show_all(true);
  overlay.add_overlay(notice_);

  wait_.signal_clicked().connect([this] {
    hide();
    // hide() dropped the timer, and ask() does nothing while a question is open, so without this
    // the notice might not return.
    if (stuck()) arm(kWaitAgain);
  });
  reloadButton_.signal_clicked().connect([this] {
    hide();
    reload_();
  });
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(onResponsiveChanged), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(onInput), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(onInput), this);
}

ResponsivenessWatch::~ResponsivenessWatch() {
  // Makes a pending question finish as cancelled, which onAnswer() tests before it uses the
  // destroyed object.
  g_cancellable_cancel(cancellable_.get());
  timer_.disconnect();
  g_signal_handlers_disconnect_by_data(view_, this);
}

void ResponsivenessWatch::onResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* watch = static_cast<ResponsivenessWatch*>(self);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    // An open question outweighs the engine's report: the notice and the timer stay until
    // onAnswer().
    if (!watch->questionOpen_) watch->hide();
    return;
  }
  platform::logWarning("the page's web process does not answer");
  // This replaces the question's timer: input at 0 s armed it for 5 s, and a report at about 3 s
  // plus this 2 s comes to about the same moment.
  watch->arm(kGrace);
}

gboolean ResponsivenessWatch::onInput(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<ResponsivenessWatch*>(self)->ask();
  return FALSE;  // the page gets the input as ever
}

void ResponsivenessWatch::ask() {
  // One question at a time, and further input does not push the deadline back: presses at 0 s and
  // 4 s still give the notice at 5 s.
  if (questionOpen_) return;
  questionOpen_ = true;
  webkit_web_view_evaluate_javascript(view_, "0", -1, "responsiveness-probe", nullptr, cancellable_.get(), onAnswer,
                                      this);
  if (!notice_.get_visible()) arm(kNoAnswer);
}

void ResponsivenessWatch::onAnswer(GObject* view, GAsyncResult* result, gpointer self) {
  platform::GErrorHolder error;
  const platform::GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  if (error.matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // `self` is gone
  // Any answer will do, an error too (the process ended, say): only silence is a stuck page.
  auto* watch = static_cast<ResponsivenessWatch*>(self);
  watch->questionOpen_ = false;
  if (webkit_web_view_get_is_web_process_responsive(watch->view_)) watch->hide();
}

void ResponsivenessWatch::setDialogShowing(bool showing) {
  dialogShowing_ = showing;
  if (showing) {
    hide();
    return;
  }
  // A question asked meanwhile waited on the dialog: the page gets the full time from now on.
  if (stuck()) arm(kNoAnswer);
}

bool ResponsivenessWatch::stuck() const {
  return !dialogShowing_ && (questionOpen_ || !webkit_web_view_get_is_web_process_responsive(view_));
}

void ResponsivenessWatch::arm(std::chrono::milliseconds after) {
  timer_.disconnect();
  timer_ = Glib::signal_timeout().connect(
      [this] {
        // Tested again at expiry, since input or an engine report can arm the timer while a dialog
        // shows.
        if (stuck()) {
          platform::logWarning("the page has not answered for a while: the notice is shown");
          notice_.show();
        }
        return false;
      },
      static_cast<unsigned>(after.count()));
}

void ResponsivenessWatch::hide() {
  timer_.disconnect();
  notice_.hide();
}

}  // namespace web
