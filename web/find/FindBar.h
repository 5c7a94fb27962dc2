#pragma once
// The find bar over the top right of the page area: a field for the text, the count ("第 2 项，共
// 15 项", "找不到"), previous and next, close. Matches are looked for with case folded and around
// the page's end; each is highlighted and the selected one scrolled into view. Enter and F3 go to
// the next match, Shift with them to the previous one (F3 also while the page has the focus);
// Escape or the close button hide the bar and give the focus back to the page.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <webkit2/webkit2.h>

#include <deque>

#include "web/PageColours.h"
#include "web/find/FindPosition.h"

namespace web {

class FindBar {
 public:
  // The bar takes the error page's colours, the skin's.
  FindBar(WebKitWebView* view, Gtk::Overlay& overlay, const PageColours& colours);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with the focus in its field and its text selected, so typing replaces it.
  void open();
  void close();
  bool isOpen() const { return bar_.get_visible(); }
  const FindPosition& position() const { return position_; }

 private:
  enum class Step { New, Next, Previous };
  struct Pending {
    Step step;
    bool live = true;  // false once the search was given up: its answer is not shown
  };

  void search();
  void step(Step step);
  void showPosition();
  bool onFieldKey(GdkEventKey* event);
  bool onFieldKeyLeft(GdkEventKey* event);
  bool onBarKey(GdkEventKey* event);
  static gboolean onPageKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static void onFound(WebKitFindController*, guint count, gpointer self);
  static void onFailed(WebKitFindController*, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  WebKitFindController* finder_;  // the view's own
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Entry field_;
  Gtk::Label count_;
  Gtk::Button previous_{"▲"};
  Gtk::Button next_{"▼"};
  Gtk::Button close_{"×"};
  FindPosition position_;
  guint32 openedAt_ = 0;         // time of the event that opened the bar
  std::deque<Pending> pending_;  // the engine answers each search in turn
};

}  // namespace web
