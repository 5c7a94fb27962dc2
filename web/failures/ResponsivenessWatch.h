#pragma once
// Watches whether the page's web process still answers. Each press of a key or button on the page
// sends it a question (a script in a world of our own, invisible to the page); when no answer has
// come for a while, or the engine itself reports the process unresponsive, a notice over the page
// area says "页面没有响应" and offers "等待" (hide the notice and give the page more time) and
// "重新加载" (end the web process and load the page again). The rest of the window keeps
// working meanwhile: only the page's own process is stuck. Nothing runs while nobody uses the page.
// A page waiting on its own dialog (alert, confirm, ...) is not stuck: its process waits for the
// user's answer by design, so no notice shows then, and the watch starts afresh once it is answered.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

#include "platform/GObjectPtr.h"
#include "web/PageColours.h"

namespace web {

class ResponsivenessWatch {
 public:
  // How long a question may go unanswered before the notice shows.
  static constexpr std::chrono::milliseconds kNoAnswer{5000};
  // WebKit reports a web process as unresponsive about 3 s after a message went unanswered; the
  // notice comes after this much more of it, so brief stalls pass unseen.
  static constexpr std::chrono::milliseconds kGrace{2000};
  // After "等待", the notice comes back once the page has been stuck this much longer.
  static constexpr std::chrono::milliseconds kWaitAgain{10000};

  // The notice takes the error page's colours; "重新加载" is in its accent colour.
  ResponsivenessWatch(WebKitWebView* view, Gtk::Overlay& overlay, const PageColours& colours,
                      std::function<void()> reload);
  ~ResponsivenessWatch();
  ResponsivenessWatch(const ResponsivenessWatch&) = delete;
  ResponsivenessWatch& operator=(const ResponsivenessWatch&) = delete;

  bool noticeShown() const { return notice_.get_visible(); }
  // A dialog of the page shows (true) or has gone (false).
  void setDialogShowing(bool showing);

 private:
  static void onResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean onInput(GtkWidget*, GdkEvent*, gpointer self);
  static void onAnswer(GObject* view, GAsyncResult* result, gpointer self);
  void ask();
  bool stuck() const;
  void arm(std::chrono::milliseconds after);
  void hide();

  WebKitWebView* view_;
  std::function<void()> reload_;
  Gtk::Box notice_{Gtk::ORIENTATION_VERTICAL, 10};
  Gtk::Label heading_;
  Gtk::Label detail_;
  Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Button wait_{"等待"};
  Gtk::Button reloadButton_{"重新加载"};
  sigc::connection timer_;
  platform::GObjectPtr<GCancellable> cancellable_;
  bool questionOpen_ = false;
  bool dialogShowing_ = false;
};

}  // namespace web
