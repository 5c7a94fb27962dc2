/*
 * Decides between reloading a page and showing an error page after its web process ended, and
 * builds that error page. The three kinds of ending keep separate times, so a crash does not count
 * against a later memory limit or refused navigation.
 */
#include "web/failures/CrashRecovery.h"

#include "platform/DisplayText.h"

namespace web {

CrashRecovery::Action CrashRecovery::onCrash(Clock::time_point now) {
  // The first crash has no earlier time and reloads. Each call records its time, so the window
  // moves along: crashes at 0, 8 and 16 seconds give a reload, then the error page twice, while
  // one exactly 10 seconds after the last reloads.
  const bool again = lastCrash_ && now - *lastCrash_ < kWindow;
  lastCrash_ = now;
  return again ? Action::ShowErrorPage : Action::Reload;
}

CrashRecovery::Action CrashRecovery::onMemoryLimit(Clock::time_point now) {
  const bool again = lastMemoryLimit_ && now - *lastMemoryLimit_ < kMemoryWindow;
  lastMemoryLimit_ = now;
  return again ? Action::ShowErrorPage : Action::Reload;
}

CrashRecovery::Action CrashRecovery::onRefusedNavigation(Clock::time_point now) {
  const bool again = lastRefusal_ && now - *lastRefusal_ < kWindow;
  lastRefusal_ = now;
  return again ? Action::ShowErrorPage : Action::Reload;
}

std::string crashPageHtml(const std::string& address) {
  // Only web addresses become the retry link; anything else could run script or open local files.
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  const std::string escaped = platform::markupEscaped(web ? address : "");
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>页面已停止</title><style>"
      "body{font-family:sans-serif;background:#f4f4f4;color:#333;text-align:center;padding-top:15%}"
      "a.retry{display:inline-block;margin-top:1em;padding:.5em 2em;border:1px solid #888;border-radius:4px;"
      "background:#fff;color:#000;text-decoration:none}</style></head><body>"
      "<h2>页面多次意外停止</h2><p>网页进程反复退出，已停止自动重新加载。</p>";
  if (web) html += std::string("<a class=\"retry\" id=\"retry\" href=\"") + escaped + "\">重试</a>";
  html += "</body></html>";
  return html;
}

}  // namespace web
