#include "ui/ScrolledText.h"

#include <glib.h>
#include <gtkmm/clipboard.h>

#include <algorithm>

#include "platform/Log.h"
#include "ui/WidgetStyle.h"

namespace ui {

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
  set_min_content_width(width);
  set_max_content_width(width);
  set_max_content_height(maxHeight);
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
