/*
 * Lays a notice over a web view whose web process has stopped answering and lets the user wait or
 * reload. WebKit's property change drives it: turning unresponsive arms a one-shot timer, turning
 * responsive stops the timer and hides the notice. The timer reads the property again when it
 * fires, so a short stall shows nothing.
 */
#include "web/Responsiveness.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>

#include "platform/Log.h"

namespace web {

namespace {

void applyCss(Gtk::Widget& widget, const std::string& css) {
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error& e) {
    platform::logWarning("style of the notice not applied: %s", e.what().c_str());
    return;
  }
  // A provider added to one widget's context does not reach its children, so the box, the labels
  // and the button are each styled separately.
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

ResponsivenessWatch::ResponsivenessWatch(WebKitWebView* view, Gtk::Overlay& overlay, const ErrorPageColours& colours,
                                         std::function<void()> reload)
    : view_(view), reload_(std::move(reload)) {
  notice_.set_name("UnresponsivePage");
  notice_.set_halign(Gtk::ALIGN_CENTER);
  notice_.set_valign(Gtk::ALIGN_CENTER);
  notice_.set_border_width(24);
  const std::string background = cssColour(colours.background, "#e7e7e7");
  const std::string text = cssColour(colours.text, "#333333");
  const std::string accent = cssColour(colours.accent, "#2f6fb3");
  applyCss(notice_, "box{background-color:" + background + ";border:1px solid #888888;border-radius:6px}");
  for (Gtk::Label* label : {&heading_, &detail_}) applyCss(*label, "label{color:" + text + "}");
  applyCss(reloadButton_, "button{background-image:none;background-color:" + accent + ";border-color:" + accent +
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
  // Keeps a show_all on the window from revealing the notice. Its children are shown one by one
  // above, because show() on the notice reveals only the box itself.
  notice_.set_no_show_all(true);
  overlay.add_overlay(notice_);

  wait_.signal_clicked().connect([this] {
    hide();
    // While the process stays unresponsive the property does not change and no signal comes, so
    // without this timer the notice would not return.
    if (!webkit_web_view_get_is_web_process_responsive(view_)) arm(kWaitAgain);
  });
  reloadButton_.signal_clicked().connect([this] {
    hide();
    reload_();
  });
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(onResponsiveChanged), this);
}

ResponsivenessWatch::~ResponsivenessWatch() {
  // The timer's callback holds `this`, so it must not fire once the object is gone.
  timer_.disconnect();
  g_signal_handlers_disconnect_by_data(view_, this);
}

void ResponsivenessWatch::onResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* watch = static_cast<ResponsivenessWatch*>(self);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    watch->hide();
    return;
  }
  platform::logWarning("the page's web process does not answer");
  watch->arm(kGrace);
}

void ResponsivenessWatch::arm(std::chrono::milliseconds after) {
  // Keeps at most one timer pending: arming again restarts the wait instead of adding a second
  // one.
  timer_.disconnect();
  timer_ = Glib::signal_timeout().connect(
      [this] {
        if (!webkit_web_view_get_is_web_process_responsive(view_)) notice_.show();
        return false;
      },
      static_cast<unsigned>(after.count()));
}

void ResponsivenessWatch::hide() {
  timer_.disconnect();
  notice_.hide();
}

}  // namespace web
