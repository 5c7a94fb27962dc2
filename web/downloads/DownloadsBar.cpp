/*
 * Draws a strip of progress lines for the running downloads. The constructor builds a fixed set of
 * hidden lines once; after that, refresh() alone decides what is visible, by asking the saver for
 * its list afresh and filling the lines from it. The saver's progress signal leads to
 * onProgress(), which refreshes at once when the number of downloads changed and otherwise through
 * a one-shot timer. The saver is held by reference, so it must outlive the bar.
 */
#include "web/downloads/DownloadsBar.h"

#include <glibmm/main.h>

#include "platform/DisplayText.h"
#include "ui/WidgetStyle.h"
#include "web/downloads/DownloadNotices.h"

namespace web {
namespace {

// Progress of a fast download is shown a few times a second, not for every mebibyte.
constexpr unsigned kRefreshMilliseconds = 250;
// Room for a name; longer ones are shortened in the middle, where the extension stays seen.
constexpr int kNameChars = 48;

}  // namespace

DownloadsBar::DownloadsBar(DownloadSaver& downloads, const PageColours& colours, const WebKitWebView* only)
    : ui::Component("DownloadsBar"), downloads_(downloads), only_(only) {
  bar_.set_name("DownloadsBar");
  bar_.set_border_width(3);
  const std::string background = cssColour(colours.background, "#e7e7e7");
  const std::string text = cssColour(colours.text, "#333333");
  const std::string accent = cssColour(colours.accent, "#2f6fb3");
  ui::applyCss(bar_, "box{background-color:" + background + ";border-top:1px solid #7f7f7f}");
  for (Line& line : lines_) {
    ui::applyCss(line.name, "label{color:" + text + "}");
    ui::applyCss(line.howFar, "label{color:" + text + "}");
    ui::applyCss(line.progress, "progress{background-color:" + accent + ";border-color:" + accent + "}");
    ui::applyCss(line.cancel, "button{background-image:none;background-color:" + accent + ";border-color:" + accent +
                                  ";box-shadow:none;color:#ffffff;padding:0 10px}");
    line.name.set_xalign(0);
    line.name.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    line.name.set_max_width_chars(kNameChars);
    line.name.set_width_chars(std::min(kNameChars, 24));
    line.progress.set_valign(Gtk::ALIGN_CENTER);
    line.progress.set_size_request(160, -1);
    line.howFar.set_xalign(0);
    line.cancel.set_tooltip_text("取消下载并删除已下载的部分");
    // The captured reference stays good because lines_ is a fixed array in the bar. The id is read
    // at the click, so the button stops whichever download the line shows by then.
    line.cancel.signal_clicked().connect([this, &line] { downloads_.cancel(line.id); });
    line.box.pack_start(line.name, Gtk::PACK_SHRINK);
    line.box.pack_start(line.progress, Gtk::PACK_SHRINK);
    line.box.pack_start(line.howFar, Gtk::PACK_EXPAND_WIDGET);
    line.box.pack_end(line.cancel, Gtk::PACK_SHRINK);
    line.box.show_all();
    // Set after show_all(), which would skip a box already marked. From here the children stay
    // shown, and a show_all() on the window cannot reveal a line that has no download.
    line.box.set_no_show_all(true);
    line.progress.set_no_show_all(true);
    bar_.pack_start(line.box, Gtk::PACK_SHRINK);
  }
  ui::applyCss(more_, "label{color:" + text + "}");
  more_.set_xalign(0);
  more_.set_no_show_all(true);
  bar_.pack_start(more_, Gtk::PACK_SHRINK);
  bar_.set_no_show_all(true);
  progress_ = downloads_.signalProgress().connect([this] { onProgress(); });
  // Shows the downloads already running when the bar is made, without waiting for a signal.
  refresh();
}

DownloadsBar::~DownloadsBar() {
  // Both connections call back into this object, so neither may outlast it.
  progress_.disconnect();
  later_.disconnect();
}

void DownloadsBar::onProgress() {
  // A download that starts or ends shows at once; progress at most a few times a second.
  std::size_t count = 0;
  for (const auto& download : downloads_.running())
    if (!only_ || download.view == only_) ++count;
  if (count != shown_) {
    refresh();
    return;
  }
  // A pending timer is left alone rather than restarted; otherwise a steady stream of signals
  // would keep putting the refresh off.
  if (!later_.connected())
    later_ = Glib::signal_timeout().connect(
        [this] {
          refresh();
          return false;
        },
        kRefreshMilliseconds);
}

void DownloadsBar::refresh() {
  // Drops a refresh still waiting, since this one does its work, and lets the next progress signal
  // start a new timer.
  later_.disconnect();
  std::vector<RunningDownload> shown;
  for (auto& download : downloads_.running())
    if (!only_ || download.view == only_) shown.push_back(std::move(download));
  shown_ = shown.size();
  for (std::size_t i = 0; i < kLines; ++i) {
    Line& line = lines_[i];
    line.box.set_visible(i < shown.size());
    if (i >= shown.size()) continue;
    const RunningDownload& download = shown[i];
    line.id = download.id;
    // The name came from the server: shown as plain text, without controls that reorder it.
    line.name.set_text(platform::plainTitle(download.name.c_str()));
    const double fraction = download.fraction();
    line.progress.set_visible(fraction >= 0);
    // The total is only what the server promised: 120 bytes received of 100 gives 1.2, which is
    // drawn as a full bar.
    if (fraction >= 0) line.progress.set_fraction(std::min(fraction, 1.0));
    line.howFar.set_text(downloadProgressText(download));
  }
  more_.set_visible(shown.size() > kLines);
  // With five downloads, three have lines and this one speaks of the other two.
  if (shown.size() > kLines) more_.set_text(moreDownloadsText(shown.size() - kLines));
  bar_.set_visible(!shown.empty());
}

}  // namespace web
