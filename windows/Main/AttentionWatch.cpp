/*
 * Merges the focus, the page's title, notifications and downloads into one DesktopIndicators
 * value. Each source first changes the unread state if it concerns it, then calls update(), which
 * rebuilds the value and emits it only when it differs from the last one shown.
 */
#include "windows/Main/AttentionWatch.h"

#include "web/DownloadNotices.h"
#include "web/WebEngine.h"

namespace windows {

AttentionWatch::AttentionWatch(Gtk::Window& window, const web::WebEngine* engine) : window_(window), engine_(engine) {
  focus_ = window_.property_is_active().signal_changed().connect([this] {
    unread_.focusChanged(window_.is_active());
    update();
  });
  if (!engine_) return;
  notifications_ = engine_->notifications().signalPageNotification().connect([this] {
    unread_.notificationShown();
    update();
  });
  downloads_ = engine_->downloads().signalProgress().connect([this] { update(); });
}

// The slots capture this, and a sigc::connection does not disconnect itself when destroyed.
// Without an engine the last two are empty, and disconnecting them does nothing.
AttentionWatch::~AttentionWatch() {
  focus_.disconnect();
  notifications_.disconnect();
  downloads_.disconnect();
}

void AttentionWatch::titleChanged(const std::string& title) {
  unread_.titleChanged(title);
  update();
}

void AttentionWatch::update() {
  DesktopIndicators now;
  now.unread = unread_.count();
  now.urgent = unread_.wantsAttention();
  if (engine_) now.progress = web::downloadsProgress(engine_->downloads().running());
  // Compared before shown_ is overwritten below, so the hint is touched only when the urgency
  // flips, not on every progress signal.
  if (now.urgent != shown_.urgent) window_.set_urgency_hint(now.urgent);
  if (now == shown_) return;
  shown_ = now;
  changed_.emit(shown_);
}

}  // namespace windows
