#pragma once
// What the user is told of downloads: a desktop notification when one is saved (with "打开文件夹",
// which opens its folder) or not saved (naming the file and why; a message box when the desktop
// shows no notifications), the lines the exit question adds while downloads run, and their
// progress together.
#include <optional>
#include <string>
#include <vector>

#include "web/downloads/DownloadSaver.h"

namespace web {

class DesktopNotifications;

struct DownloadNoticeText {
  std::string title;
  std::string body;
};

DownloadNoticeText downloadNotice(const DownloadOutcome& outcome);
void tellDownloadOutcome(DesktopNotifications& notifications, const DownloadOutcome& outcome);

// How far a running download is, for its line in the window: "45%（234.0 kB / 520.0 kB）", or
// "已收到 3.2 MB" when its size is unknown.
std::string downloadProgressText(const RunningDownload& download);
// The line for the downloads beyond those shown one by one.
std::string moreDownloadsText(std::size_t more);

// The running downloads in words for the question before `ending` them ("退出", "退出登录"); empty
// when none runs.
std::string runningDownloadsNote(const std::vector<RunningDownload>& running, const std::string& ending = "退出");

// How far the running downloads of known size are together, 0..1, for a progress bar on the dock;
// nothing when none runs or none told its size.
std::optional<double> downloadsProgress(const std::vector<RunningDownload>& running);

}  // namespace web
