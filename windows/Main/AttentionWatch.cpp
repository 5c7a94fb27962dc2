/*
 * Folds title, focus, notification and download events into one DesktopIndicators value: update()
 * recomputes it whole after each event, and publish() hands a change to the listeners at once or
 * through a single timer.
 */
#include "windows/Main/AttentionWatch.h"

#include <glibmm/main.h>

#include "web/WebEngine.h"
#include "web/downloads/DownloadNotices.h"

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

// The handlers and the timer capture this, so none may outlive the object.
AttentionWatch::~AttentionWatch() {
  focus_.disconnect();
  notifications_.disconnect();
  downloads_.disconnect();
  pending_.disconnect();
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
  // Compared before shown_ is overwritten; the hint follows at once, outside the throttle.
  if (now.urgent != shown_.urgent) window_.set_urgency_hint(now.urgent);
  if (now == shown_) return;
  // Stored before publishing, so indicators() can be ahead of the last signal.
  shown_ = now;
  publish();
}

void AttentionWatch::publish() {
  // The waiting timer reads shown_ when it fires, so changes until then merge into one signal.
  if (pending_.connected()) return;  // the latest state goes when the interval ends
  const auto wait = throttle_.wait(ui::UpdateThrottle::Clock::now());
  if (wait == ui::UpdateThrottle::Clock::duration::zero()) {
    throttle_.sent(ui::UpdateThrottle::Clock::now());
    changed_.emit(shown_);
    return;
  }
  // Rounded up: 0.4 ms cut to 0 would fire before the interval ends.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
  pending_ = Glib::signal_timeout().connect(
      [this] {
        throttle_.sent(ui::UpdateThrottle::Clock::now());
        changed_.emit(shown_);
        return false;
      },
      static_cast<unsigned>(ms));
}

}  // namespace windows
