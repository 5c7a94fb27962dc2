/*
 * Puts the state and the outcome of downloads into Chinese text and hands outcomes to the
 * desktop's notifications. tellDownloadOutcome takes its words from downloadNotice and adds what a
 * click or a failed delivery does. The other functions only compute from the RunningDownload
 * values they are given and keep no state. An empty problem means the file was saved, and a
 * negative fraction means the size is unknown.
 */
#include "web/downloads/DownloadNotices.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Desktop.h"
#include "platform/DisplayText.h"
#include "platform/GLibPtr.h"
#include "ui/MessageBox.h"
#include "web/downloads/DownloadNames.h"
#include "web/notifications/DesktopNotifications.h"

namespace web {
namespace {

constexpr std::size_t kNamesInNote = 3;

// A file's name as the user reads it. It came from the server: plain text, without the controls
// that would reorder what stands around it ("report\u202Exslx.exe").
std::string displayName(const std::string& path) {
  // The display form is valid UTF-8 even when the name on disk is not, as GTK text needs.
  const platform::GCharPtr name(g_filename_display_basename(path.c_str()));
  return platform::plainTitle(name.get());
}

std::string howFar(const RunningDownload& download) {
  const double fraction = download.fraction();
  // Rounded down, so 99.9% reads "99%" and "100%" appears only when all bytes are there; the cap
  // holds when more arrives than was promised.
  if (fraction >= 0) return std::to_string(static_cast<int>(std::floor(std::min(fraction, 1.0) * 100))) + "%";
  const platform::GCharPtr size(g_format_size(download.received));
  return std::string("已收到 ") + size.get();
}

void openFolder(const std::string& folder) {
  static const std::vector<std::string> files{"file"};
  // A folder that cannot be written as a URI, such as a relative path, opens nothing.
  if (const platform::GCharPtr uri{g_filename_to_uri(folder.c_str(), nullptr, nullptr)})
    platform::openOnDesktop(uri.get(), files);
}

Gtk::Window* windowOf(WebKitWebView* view) {
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view outside any window GTK returns the topmost widget, which need not be a window,
  // hence the type check. Null leaves the message box without a parent.
  return GTK_IS_WINDOW(top) && gtk_widget_get_visible(top) ? Glib::wrap(GTK_WINDOW(top)) : nullptr;
}

}  // namespace

DownloadNoticeText downloadNotice(const DownloadOutcome& outcome) {
  const std::string name = "“" + displayName(outcome.target) + "”";
  if (outcome.problem.empty()) {
    const platform::GCharPtr folder(g_filename_display_name(folderOf(outcome.target).c_str()));
    return {"下载完成", name + "已保存到 " + folder.get() + "。"};
  }
  return {"下载失败", name + "没有保存：" + outcome.problem + "。"};
}

void tellDownloadOutcome(DesktopNotifications& notifications, const DownloadOutcome& outcome) {
  const DownloadNoticeText text = downloadNotice(outcome);
  DesktopNotifications::Notice notice{text.title, text.body, {}, {}, {}};
  if (outcome.problem.empty()) {
    notice.actions = {{"open-folder", "打开文件夹"}};
    notice.onAction = [folder = folderOf(outcome.target)](const std::string& action) {
      // "default" is the desktop notification standard's name for a click on the notification
      // itself.
      if (action == "open-folder" || action == "default") openFolder(folder);
    };
  } else {
    // A failure must reach the user even where the desktop shows no notifications.
    auto view = std::make_shared<platform::GObjectPtr<WebKitWebView>>(
        outcome.view ? WEBKIT_WEB_VIEW(g_object_ref(outcome.view.get())) : nullptr);
    // Copies of this callback share one reference to the view, so the pointer stays valid however
    // late it runs. Whether the view still has a visible window is asked only then, by windowOf.
    notice.onUndelivered = [text, view] {
      ui::messageBox(windowOf(view->get()), text.body, text.title, ui::MB_OK | ui::MB_ICONWARNING);
    };
  }
  notifications.notify(std::move(notice));
}

std::string downloadProgressText(const RunningDownload& download) {
  if (download.fraction() < 0) return howFar(download);
  // Capped like the percentage, so the first size never exceeds the second.
  const platform::GCharPtr received(g_format_size(std::min(download.received, download.total)));
  const platform::GCharPtr total(g_format_size(download.total));
  return howFar(download) + "（" + received.get() + " / " + total.get() + "）";
}

std::string moreDownloadsText(std::size_t more) {
  return "另有 " + std::to_string(more) + " 个文件正在下载";
}

std::string runningDownloadsNote(const std::vector<RunningDownload>& running, const std::string& ending) {
  if (running.empty()) return {};
  if (running.size() == 1)
    return "正在下载“" + displayName(running.front().name) + "”（" + howFar(running.front()) + "），" + ending +
           "将中断下载。";
  std::string names;
  // With five downloads the first three are named, "等" follows, and the count still says 5.
  for (std::size_t i = 0; i < running.size() && i < kNamesInNote; ++i)
    names += (i ? "、“" : "“") + displayName(running[i].name) + "”";
  if (running.size() > kNamesInNote) names += "等";
  return "正在下载 " + std::to_string(running.size()) + " 个文件：" + names + "，" + ending + "将中断下载。";
}

std::optional<double> downloadsProgress(const std::vector<RunningDownload>& running) {
  guint64 received = 0, total = 0;
  for (const auto& download : running)
    if (download.total) {
      // Bytes are summed, not percentages averaged: 100 of 100 and 0 of 300 give 0.25, not 0.5.
      // Downloads of unknown size stay out of both sums.
      received += std::min(download.received, download.total);
      total += download.total;
    }
  // Covers the empty list too, and keeps the division from a zero total.
  if (!total) return std::nullopt;
  return static_cast<double>(received) / static_cast<double>(total);
}

}  // namespace web
