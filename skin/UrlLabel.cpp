/*
 * Turns pointer events on an event box into hover styling and clicks for the label inside it.
 * Enter and leave restyle the caption, press and release together decide on a click, and a click
 * turns the stored target into an address for the opener.
 */
#include "skin/UrlLabel.h"

#include <gdkmm/cursor.h>

#include "platform/Uri.h"

namespace skin {

std::optional<std::string> siteAddress(std::string_view target) {
  const auto first = target.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = target.find_last_not_of(' ');
  std::string text(target.substr(first, last - first + 1));
  if (platform::isWebAddress(text)) return text;
  return "http://" + text;
}

UrlLabel::UrlLabel(std::string name, const std::string& caption, const std::string& target, const ui::FontSpec& font,
                   ui::TColor hoverColor, Opener opener)
    : ui::Control(std::move(name)),
      target_(target),
      font_(font),
      hoverColor_(hoverColor),
      opener_(std::move(opener)),
      label_(caption) {
  box_.set_name(this->name());
  box_.set_visible_window(false);
  box_.add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  label_.set_xalign(0.0f);
  label_.set_yalign(0.0f);
  ui::applyFont(label_, font_);
  box_.add(label_);
  box_.signal_enter_notify_event().connect([this](GdkEventCrossing*) {
    setHovered(true);
    return false;
  });
  box_.signal_leave_notify_event().connect([this](GdkEventCrossing*) {
    setHovered(false);
    // A press dragged off the caption is forgotten, so releasing after coming back does not click.
    pressed_ = false;
    return false;
  });
  box_.signal_button_press_event().connect([this](GdkEventButton* e) {
    // GDK sends a double-click's second press as GDK_BUTTON_PRESS and then GDK_2BUTTON_PRESS; the
    // latter clears the flag, so a double-click opens the target once.
    pressed_ = e->button == 1 && e->type == GDK_BUTTON_PRESS;
    return pressed_;
  });
  box_.signal_button_release_event().connect([this](GdkEventButton* e) {
    const bool clicked = pressed_ && e->button == 1;
    pressed_ = false;
    if (clicked) click();
    return clicked;
  });
  box_.show_all();
}

void UrlLabel::setHovered(bool hovered) {
  hovered_ = hovered;
  // Starting from a copy keeps font_ unchanged, so leaving restores the normal colour.
  ui::FontSpec font = font_;
  if (hovered) font.color = hoverColor_;
  ui::applyFont(label_, font);
  // The event box has no window of its own to carry a cursor: the hand is set on its parent's
  // window while the pointer is over the caption.
  if (auto window = box_.get_window())
    window->set_cursor(hovered ? Gdk::Cursor::create(window->get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
}

void UrlLabel::click() {
  // A blank target skips the opener, but onClick still runs.
  if (auto address = siteAddress(target_)) opener_(*address);
  if (onClick) onClick();
}

}  // namespace skin
