#include "web/find/FindBar.h"

#include <atkmm/object.h>

#include "ui/WidgetStyle.h"

namespace web {
namespace {

constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// The script world of the find bar's own requests, apart from the page's scripts.
constexpr const char* kFindWorld = "find-bar";

void describe(Gtk::Widget& widget, const char* name, const char* tooltip) {
  widget.get_accessible()->set_name(name);
  widget.set_tooltip_text(tooltip);
}

}  // namespace

FindBar::FindBar(WebKitWebView* view, Gtk::Overlay& overlay, const PageColours& colours)
    : view_(view), finder_(webkit_web_view_get_find_controller(view)) {
  bar_.set_name("FindBar");
  bar_.set_halign(Gtk::ALIGN_END);
  bar_.set_valign(Gtk::ALIGN_START);
  bar_.set_margin_end(24);  // clear of the page's scroll bar
  const std::string background = cssColour(colours.background, "#e7e7e7");
  const std::string text = cssColour(colours.text, "#333333");
  ui::applyCss(bar_, "box{background-color:" + background +
                         ";border:1px solid #7f7f7f;border-top-width:0;border-radius:0 0 4px 4px;padding:4px 6px}");
  ui::applyCss(count_, "label{color:" + text + "}");
  ui::applyCss(field_, "entry.not-found{background-color:#ffe0e0}");
  bar_.get_accessible()->set_role(Atk::ROLE_TOOL_BAR);
  bar_.get_accessible()->set_name("查找栏");
  describe(field_, "查找", "要在页面中查找的文字");
  describe(previous_, "上一项", "上一项 (Shift+F3)");
  describe(next_, "下一项", "下一项 (F3)");
  describe(close_, "关闭查找栏", "关闭 (Esc)");
  field_.set_width_chars(20);
  count_.set_width_chars(14);
  for (Gtk::Button* button : {&previous_, &next_, &close_}) {
    button->set_relief(Gtk::RELIEF_NONE);
    ui::applyCss(*button, "button{min-width:24px;padding:0 4px;color:" + text + "}");
  }
  bar_.pack_start(field_);
  bar_.pack_start(count_);
  bar_.pack_start(previous_);
  bar_.pack_start(next_);
  bar_.pack_start(close_);
  bar_.show_all();
  bar_.hide();
  bar_.set_no_show_all(true);
  overlay.add_overlay(bar_);

  field_.signal_changed().connect([this] { search(); });
  field_.signal_key_press_event().connect([this](GdkEventKey* e) { return onFieldKey(e); }, false);
  // Enter goes to the input method first, through the field's own handler: during a composition it
  // is the input method's (to commit the pinyin as typed), and only a key it leaves steps on. Enter
  // alone comes back as the field's activation, Shift+Enter as a key the field did not use.
  field_.signal_activate().connect([this] { step(Step::Next); });
  field_.signal_key_press_event().connect([this](GdkEventKey* e) { return onFieldKeyLeft(e); }, true);
  bar_.signal_key_press_event().connect([this](GdkEventKey* e) { return onBarKey(e); });
  previous_.signal_clicked().connect([this] { step(Step::Previous); });
  next_.signal_clicked().connect([this] { step(Step::Next); });
  close_.signal_clicked().connect([this] { close(); });
  g_signal_connect(finder_, "found-text", G_CALLBACK(onFound), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(onFailed), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(onPageKey), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
}

void FindBar::open() {
  const bool wasOpen = isOpen();
  if (!wasOpen) openedAt_ = gtk_get_current_event_time();
  bar_.show();
  field_.grab_focus();  // selects the field's text
  if (!wasOpen && !field_.get_text().empty()) search();
}

void FindBar::close() {
  if (!isOpen()) return;
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  bar_.hide();
  webkit_find_controller_search_finish(finder_);
  for (auto& step : pending_) step.live = false;
  position_.clear();
  showPosition();
}

void FindBar::search() {
  const Glib::ustring text = field_.get_text();
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    for (auto& step : pending_) step.live = false;
    position_.clear();
    showPosition();
    return;
  }
  // A new text is looked for from the top of the page, so that the first match found is the first
  // counted: the engine starts from the page's selection, which goes first. (The page's process
  // takes the two requests in turn.)
  webkit_web_view_evaluate_javascript(view_, "getSelection().removeAllRanges()", -1, kFindWorld, nullptr, nullptr,
                                      nullptr, nullptr);
  pending_.push_back({Step::New});
  webkit_find_controller_search(finder_, text.c_str(), kFindOptions, FindPosition::kMaxCount);
}

void FindBar::step(Step step) {
  if (field_.get_text().empty()) return;
  pending_.push_back({step});
  if (step == Step::Next)
    webkit_find_controller_search_next(finder_);
  else
    webkit_find_controller_search_previous(finder_);
}

void FindBar::showPosition() {
  count_.set_text(position_.text());
  auto style = field_.get_style_context();
  if (position_.searched() && position_.count() == 0)
    style->add_class("not-found");
  else
    style->remove_class("not-found");
}

bool FindBar::onFieldKey(GdkEventKey* event) {
  if (openedAt_ && event->time && event->time <= openedAt_) {
    // A key the page let pass (the Ctrl of Ctrl+F, say), which the engine hands back to the window
    // once the page has answered, by then to the bar. The view must see it go by, or it takes the
    // next key meant for the page for this one and never gives it to the page.
    gtk_widget_event(GTK_WIDGET(view_), reinterpret_cast<GdkEvent*>(event));
    return true;
  }
  return false;
}

bool FindBar::onFieldKeyLeft(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      step(event->state & GDK_SHIFT_MASK ? Step::Previous : Step::Next);
      return true;
    default:
      return false;
  }
}

bool FindBar::onBarKey(GdkEventKey* event) {
  // Whichever part of the bar has the focus.
  switch (event->keyval) {
    case GDK_KEY_F3:
      step(event->state & GDK_SHIFT_MASK ? Step::Previous : Step::Next);
      return true;
    case GDK_KEY_Escape:
      close();
      return true;
    default:
      return false;
  }
}

gboolean FindBar::onPageKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (event->keyval != GDK_KEY_F3 || !bar->isOpen()) return FALSE;  // the page gets the key
  bar->step(event->state & GDK_SHIFT_MASK ? Step::Previous : Step::Next);
  return TRUE;
}

void FindBar::onFound(WebKitFindController*, guint count, gpointer self) {
  // The count is the page's for a new text; stepping on counts nothing.
  auto* bar = static_cast<FindBar*>(self);
  if (bar->pending_.empty()) return;
  const Pending done = bar->pending_.front();
  bar->pending_.pop_front();
  if (!done.live) return;
  switch (done.step) {
    case Step::New:
      bar->position_.found(count);
      break;
    case Step::Next:
      bar->position_.movedNext();
      break;
    case Step::Previous:
      bar->position_.movedPrevious();
      break;
  }
  bar->showPosition();
}

void FindBar::onFailed(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->pending_.empty()) return;
  const Pending done = bar->pending_.front();
  bar->pending_.pop_front();
  if (!done.live) return;
  bar->position_.notFound();
  bar->showPosition();
}

void FindBar::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A new page: its own matches of the text.
  auto* bar = static_cast<FindBar*>(self);
  if (event == WEBKIT_LOAD_FINISHED && bar->isOpen() && !bar->field_.get_text().empty()) bar->search();
}

}  // namespace web
