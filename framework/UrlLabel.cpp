/*
 * Makes a caption behave like a web link. The constructor wires the event box's signals: crossings
 * go to setHovered(), which recolours the text and switches the cursor, and a left press followed
 * by a release goes to click(). From there siteAddress() turns the stored target into an address
 * and the opener receives it. The default opener, openInDefaultBrowser(), checks the scheme once
 * more before the desktop sees it.
 */
#include "UrlLabel.h"

#include <gdkmm/cursor.h>
#include <giomm/appinfo.h>

#include <cstdio>
#include <memory>

namespace ui {

std::optional<std::string> siteAddress(std::string_view target) {
  const auto first = target.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = target.find_last_not_of(' ');
  std::string text(target.substr(first, last - first + 1));
  const auto lower = Glib::ustring(text).lowercase();
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) return text;
  return "http://" + text;
}

bool openInDefaultBrowser(const std::string& address) {
  // GLib returns a newly allocated scheme, or null when there is none; null becomes an empty
  // string and is refused below.
  const std::unique_ptr<char, decltype(&g_free)> parsed(g_uri_parse_scheme(address.c_str()), g_free);
  const auto scheme = Glib::ustring(parsed ? parsed.get() : "").lowercase();
  if (scheme != "http" && scheme != "https") {
    std::fprintf(stderr, "shuolan: not opening \"%s\": only web addresses are handed to the desktop\n",
                 address.c_str());
    return false;
  }
  try {
    return Gio::AppInfo::launch_default_for_uri(address);
  } catch (const Glib::Error& e) {
    std::fprintf(stderr, "shuolan: cannot open %s: %s\n", address.c_str(), e.what().c_str());
    return false;
  }
}

UrlLabel::UrlLabel(std::string name, const std::string& caption, const std::string& target, const FontSpec& font,
                   TColor hoverColor, Opener opener)
    : Control(std::move(name)),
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
  {
    auto attrs = toAttributes(font_);
    label_.set_attributes(attrs);
  }
  box_.add(label_);
  box_.signal_enter_notify_event().connect([this](GdkEventCrossing*) {
    setHovered(true);
    return false;
  });
  // Leaving also drops a pending press, so a button released outside the caption opens nothing.
  box_.signal_leave_notify_event().connect([this](GdkEventCrossing*) {
    setHovered(false);
    pressed_ = false;
    return false;
  });
  box_.signal_button_press_event().connect([this](GdkEventButton* e) {
    // GTK reports a double click's second press twice, the second time as GDK_2BUTTON_PRESS, which
    // clears the flag again: a double click opens the target once.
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
  // Starting from font_ each time is what brings the normal colour back when the pointer leaves.
  FontSpec font = font_;
  if (hovered) font.color = hoverColor_;
  {
    auto attrs = toAttributes(font);
    label_.set_attributes(attrs);
  }
  // The event box has no window of its own to carry a cursor: the hand is set on its parent's
  // window while the pointer is over the caption.
  if (auto window = box_.get_window())
    window->set_cursor(hovered ? Gdk::Cursor::create(window->get_display(), "pointer") : Glib::RefPtr<Gdk::Cursor>());
}

void UrlLabel::click() {
  // A blank target skips the opener, but onClick still runs; the opener's result does not affect
  // it.
  if (auto address = siteAddress(target_)) opener_(*address);
  if (onClick) onClick();
}

}  // namespace ui
