#include "ui/ScrolledText.h"

#include <glib.h>
#include <gtkmm/clipboard.h>

#include <algorithm>

#include "platform/Log.h"
#include "ui/WidgetStyle.h"

namespace ui {
namespace {

// What a line of the view holds at least and how high it is, for a guess at the text's height.
constexpr std::size_t kCharsPerLine = 25;
constexpr std::size_t kLineHeight = 20;

}  // namespace

std::string withShortRuns(const std::string& text, std::size_t runChars, std::vector<std::size_t>& breaks) {
  breaks.clear();
  std::string shown;
  shown.reserve(text.size() + text.size() / std::max<std::size_t>(runChars, 1));
  std::size_t offset = 0, run = 0;  // in characters: where the shown text stands, the run so far
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    if (*p == '\n') {
      run = 0;
    } else if (run == runChars) {
      breaks.push_back(offset);
      shown += '\n';
      ++offset;
      run = 1;
    } else {
      ++run;
    }
    shown.append(p, g_utf8_next_char(p) - p);
    ++offset;
  }
  return shown;
}

std::string withoutAddedBreaks(const std::string& shown, std::size_t from, const std::vector<std::size_t>& breaks) {
  std::string text;
  auto next = std::lower_bound(breaks.begin(), breaks.end(), from);
  std::size_t offset = from;
  for (const char* p = shown.c_str(); *p; p = g_utf8_next_char(p), ++offset) {
    if (next != breaks.end() && *next == offset) {
      ++next;
      continue;
    }
    text.append(p, g_utf8_next_char(p) - p);
  }
  return text;
}

ScrolledText::ScrolledText(const std::string& text, int width, int maxHeight) {
  const gchar* end = nullptr;
  g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), &end);
  std::string valid(text.c_str(), end);
  if (static_cast<std::size_t>(g_utf8_strlen(valid.c_str(), -1)) > kMaxChars) {
    platform::logMessage("a text of %zu bytes is shown up to its first %zu characters", valid.size(), kMaxChars);
    valid.erase(g_utf8_offset_to_pointer(valid.c_str(), kMaxChars) - valid.c_str());
    valid += "…";
  }
  const std::string shown = withShortRuns(valid, kRunChars, breaks_);
  view_.get_buffer()->set_text(shown);
  view_.set_editable(false);
  view_.set_cursor_visible(false);
  view_.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // It reads as the box's text, not as a field.
  applyCss(view_, "textview, textview text { background-color: transparent; }");
  g_signal_connect(view_.gobj(), "copy-clipboard", G_CALLBACK(onCopy), this);
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  view_.set_size_request(width, -1);  // without a horizontal scroll bar the view's own width counts
  set_max_content_height(maxHeight);
  // The view measures its lines a little at a time, growing as it does. A text that may well need
  // the whole height takes it from the start, so that the box comes up at its final size where the
  // window manager placed it; a short one is measured before the box shows.
  const auto lines = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')) + 1;
  if ((lines + g_utf8_strlen(shown.c_str(), -1) / kCharsPerLine) * kLineHeight >= static_cast<std::size_t>(maxHeight))
    set_min_content_height(maxHeight);
  else
    set_propagate_natural_height(true);
  add(view_);
  view_.show();
}

ScrolledText::~ScrolledText() {
  g_signal_handlers_disconnect_by_data(view_.gobj(), this);
}

std::string ScrolledText::text() const {
  return withoutAddedBreaks(view_.get_buffer()->get_text(), 0, breaks_);
}

void ScrolledText::onCopy(GtkTextView* view, gpointer self) {
  // The selection as the page wrote it, without the breaks the view added.
  auto* me = static_cast<ScrolledText*>(self);
  g_signal_stop_emission_by_name(view, "copy-clipboard");
  Gtk::TextIter start, end;
  auto buffer = me->view_.get_buffer();
  if (!buffer->get_selection_bounds(start, end)) return;
  const std::string copied =
      withoutAddedBreaks(buffer->get_text(start, end), static_cast<std::size_t>(start.get_offset()), me->breaks_);
  me->get_clipboard("CLIPBOARD")->set_text(copied);
}

}  // namespace ui
