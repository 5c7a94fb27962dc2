#pragma once
// Downloads of a web context: each asks where to save with the standard save dialog (a name the
// file system takes, the user's Downloads folder first). A download's target is reserved from the
// moment it is chosen, so two downloads of one name get distinct names or the user's answer, never
// one over the other. The data goes to a temporary file beside the target, which becomes the target
// only when the engine reports the download complete with every byte its headers promised; an
// existing file is replaced only where the user said so. What became of each download is told
// (Tell), and the running ones are listed for progress displays and the exit question. A page's
// download is taken only when the page's browser says the user has just used it (follow).
#include <sigc++/signal.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/GObjectPtr.h"
#include "web/downloads/DownloadNames.h"

namespace web {

// A download under way.
struct RunningDownload {
  std::string name;  // the file's name, as the user chose it
  guint64 received = 0;
  guint64 total = 0;                    // what the server promised; 0 when it did not say
  unsigned long id = 0;                 // for cancel()
  const WebKitWebView* view = nullptr;  // the page it came from, to compare with; null when unknown
  // How far it is, 0..1; negative when the total is unknown.
  double fraction() const { return total ? static_cast<double>(received) / static_cast<double>(total) : -1.0; }
};

// What became of a download the user chose a place for.
struct DownloadOutcome {
  std::string target;                        // where the file is (saved) or would have been (failed)
  std::string problem;                       // why it was not saved, in the user's words; empty when saved
  platform::GObjectPtr<WebKitWebView> view;  // the page it came from, when known
};

class DownloadSaver {
 public:
  // Asks where to save a download, starting in `folder` with `name`; "" cancels the download. A
  // target another download is writing may not be chosen: for one, `taken` gives the name to offer
  // instead (and "" for a free target).
  using Busy = std::function<std::string(const std::string& path)>;
  using AskTarget = std::function<std::string(WebKitDownload* download, const std::string& folder,
                                              const std::string& name, const Busy& taken)>;
  using Tell = std::function<void(const DownloadOutcome&)>;

  explicit DownloadSaver(WebKitWebContext* context, AskTarget ask = askWithSaveDialog, Tell tell = {});
  ~DownloadSaver();
  DownloadSaver(const DownloadSaver&) = delete;
  DownloadSaver& operator=(const DownloadSaver&) = delete;

  static std::string askWithSaveDialog(WebKitDownload* download, const std::string& folder, const std::string& name,
                                       const Busy& taken);

  // The downloads under way, oldest first.
  std::vector<RunningDownload> running() const;
  // Stops a running download; its partial file goes.
  void cancel(unsigned long id);
  // A download the page in `view` starts is taken only if `mayStart` says so when it starts (the
  // user has just used the page), and otherwise dropped without a word to the user. The view holds
  // it (the engine may go before the views at the end); it stays the caller's and must outlive the
  // view or be dropped with unfollow.
  static void follow(WebKitWebView* view, const std::function<bool()>& mayStart);
  static void unfollow(WebKitWebView* view);
  // Emitted when a download starts, advances by a percent (or a mebibyte when its size is unknown)
  // and when it ends.
  sigc::signal<void()>& signalProgress() { return progress_; }

 private:
  struct Saving {
    platform::GObjectPtr<WebKitDownload> download;
    std::string target;
    std::string partial;
    bool replaces = false;  // the target existed and the user chose to replace it
    unsigned long order = 0;
    guint64 shownStep = 0;  // the progress step last announced
    std::string problem;    // set when the engine reported a failure, for the user
    std::string detail;     // and for the log
    bool cancelled = false;
  };
  static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static bool mayStart(WebKitDownload* download);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void onReceivedData(WebKitDownload* download, guint64, gpointer self);
  static void onFailed(WebKitDownload* download, GError* error, gpointer self);
  static void onFinished(WebKitDownload* download, gpointer self);
  bool reserved(const std::string& path) const;
  // `name` in `folder`, or its first numbered name that neither a download nor a file holds.
  std::string freeName(const std::string& folder, const std::string& name) const;
  // Moves a complete download to its target; returns where it went, "" when it could not.
  std::string putInPlace(const Saving& saving) const;
  void tell(WebKitDownload* download, const std::string& target, const std::string& problem) const;

  WebKitWebContext* context_;
  AskTarget ask_;
  Tell tell_;
  std::map<WebKitDownload*, Saving> saving_;
  unsigned long started_ = 0;
  sigc::signal<void()> progress_;
};

// Why a download the engine reports finished is not the whole file its server promised, in the
// user's words; empty when it is. `status` is the HTTP status (0 for data: and blob: files),
// `promised` the Content-Length (0: none), `encoded` whether a content coding made the length on
// the wire differ from the file's.
std::string missingData(guint status, guint64 promised, guint64 received, bool encoded);
// The user's words for a failure the engine reported; empty for one the user asked for (cancel).
std::string failureReason(const GError* error);

}  // namespace web
