#pragma once
// A text of any size from outside (a page's dialog message) in a read-only view that can be
// selected and copied and scrolls beyond a height. The view lays out the lines on screen first and
// the rest a little at a time, so a text of 20,000 lines shows at once and the window stays
// responsive. Pango lays out an unbroken run of text (a 100,000-character word) in time that grows
// with the square of its length, so the view breaks any run longer than kRunChars into lines of
// that length; copying gives back the text as it came, without those breaks.
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

// The text as the view shows it: runs of more than `runChars` characters between line breaks are
// broken after every `runChars`; `breaks` gets the character offsets of the breaks added.
std::string withShortRuns(const std::string& text, std::size_t runChars, std::vector<std::size_t>& breaks);
// A part of the shown text, from character `from` on, without the breaks that were added.
std::string withoutAddedBreaks(const std::string& shown, std::size_t from, const std::vector<std::size_t>& breaks);

class ScrolledText : public Gtk::ScrolledWindow {
 public:
  // Lines longer than this are shown broken: each takes well under a frame to lay out.
  static constexpr std::size_t kRunChars = 1000;
  // More than this is not shown (the text ends in "…"): a million characters are put into the view
  // in a few milliseconds; what a page could send is unbounded.
  static constexpr std::size_t kMaxChars = 1000000;

  // `width`: the text's width in pixels; the view is as high as its text up to `maxHeight` and
  // scrolls beyond it.
  ScrolledText(const std::string& text, int width, int maxHeight);
  ~ScrolledText() override;

  // What the view holds, as it came (cut at kMaxChars).
  std::string text() const;
  Gtk::TextView& view() { return view_; }

 private:
  static void onCopy(GtkTextView* view, gpointer self);

  Gtk::TextView view_;
  std::vector<std::size_t> breaks_;
};

}  // namespace ui
