#pragma once
// Downloads of a web context: each asks where to save with the standard save dialog (suggested
// name, the user's Downloads folder first). The data goes to a temporary file beside the target
// and replaces the target only once complete, so an existing file is never lost to a failed or
// cancelled download, and no partial file is left behind.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace web {

class DownloadSaver {
 public:
  // Asks for the target path; "" cancels the download.
  using AskTarget = std::function<std::string(WebKitDownload* download, const std::string& suggested)>;

  explicit DownloadSaver(WebKitWebContext* context, AskTarget ask = askWithSaveDialog);
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  static std::string askWithSaveDialog(WebKitDownload* download, const std::string& suggested);

 private:
  struct Saving {
    std::string target;
    std::string partial;
    bool failed = false;
  };
  static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void onFailed(WebKitDownload* download, GError*, gpointer self);
  static void onFinished(WebKitDownload* download, gpointer self);

  WebKitWebContext* context_;
  AskTarget ask_;
  std::unordered_map<WebKitDownload*, Saving> saving_;
};

// A free name for the temporary file beside `target` (target + ".part", ".1.part", ...).
std::string partialPathFor(const std::string& target);

}  // namespace web
