/*
 * Takes each download of a web context from its start to a file at the place the user chose.
 * onStarted connects the handlers, onDecideDestination asks for the target and lets WebKit write
 * to a partial file beside it, and onFinished checks the result and moves it into place. A failure
 * passes through onFailed first, which only records the reason; onFinished still follows and
 * reports it. An entry in saving_ exists from the chosen target until onFinished, and the later
 * handlers ignore a download without one. Changes go out through progress_, outcomes through
 * tell_.
 */
#include "web/downloads/DownloadSaver.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <gtkmm/filechooserdialog.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "ui/MessageBox.h"

namespace web {
namespace {

// Where a view holds what decides whether its page may start a download.
constexpr char kMayStartKey[] = "shuolan-download-may-start";

std::string downloadsFolder() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The configured folder can be unset or deleted; the home folder then stands in.
  return dir && g_file_test(dir, G_FILE_TEST_IS_DIR) ? dir : g_get_home_dir();
}

bool exists(const std::string& path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

// The length the response promised for the file, 0 when it promised none. A content coding makes
// the length on the wire differ from the file's, so only an unencoded body's length counts.
guint64 promisedLength(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return 0;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  // "identity" means no coding, so such a body's length still counts.
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  return webkit_uri_response_get_content_length(response);
}

guint statusOf(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  // 0 stands for no response, which missingData does not take for an error.
  return response ? webkit_uri_response_get_status_code(response) : 0;
}

std::string sizeText(guint64 bytes) {
  const platform::GCharPtr text(g_format_size(bytes));
  return text.get();
}

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool renameNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks and moves in one step, so a file created at the last moment is not
  // overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the exclusive rename: a check just before the move.
  if (exists(to)) {
    // Set by hand, because putInPlace reads EEXIST as the sign to try the next number.
    errno = EEXIST;
    return false;
  }
  return g_rename(from.c_str(), to.c_str()) == 0;
}

// The temporary file and the engine's own beside it.
void removePartial(const std::string& partial) {
  // Either file may be absent; the results are ignored, so calling this twice does no harm.
  g_unlink(partial.c_str());
  g_unlink((partial + std::string(kEngineDownloadSuffix)).c_str());
}

}  // namespace

// Gives the reason a download cannot count as a file, or an empty string. The status goes first,
// since an error page may well be complete. With 1000 bytes promised, 600 received is a problem
// and 1000 or more is not; a promise of 0 switches the length check off. The callers here pass
// false for `encoded`, as promisedLength already answers 0 for an encoded body.
std::string missingData(guint status, guint64 promised, guint64 received, bool encoded) {
  if (status != 0 && (status < 200 || status >= 300))
    return "服务器返回了错误（HTTP " + std::to_string(status) + "），没有可保存的文件";
  if (promised > 0 && !encoded && received < promised)
    return "文件不完整：只收到 " + sizeText(received) + "，应有 " + sizeText(promised);
  return {};
}

std::string failureReason(const GError* error) {
  // An empty reason is how onFailed recognises a cancel, about which the user is told nothing.
  if (!error || g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return {};
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) return "无法写入所选的文件夹";
  return "网络连接中断，文件没有下载完";
}

DownloadSaver::DownloadSaver(WebKitWebContext* context, AskTarget ask, Tell tell)
    : context_(context), ask_(std::move(ask)), tell_(std::move(tell)) {
  // The handler gets a bare pointer to this object, which the destructor must disconnect.
  g_signal_connect(context_, "download-started", G_CALLBACK(onStarted), this);
}

DownloadSaver::~DownloadSaver() {
  g_signal_handlers_disconnect_by_data(context_, this);
  // Downloads still running when the program ends (the exit question named them) leave nothing,
  // though the engine's network process may go before it hears of the cancel.
  for (auto& [download, saving] : saving_) {
    // Disconnected before the cancel, so that neither onFailed nor onFinished can reach a saver
    // being destroyed or erase the entry this loop stands on.
    g_signal_handlers_disconnect_by_data(download, this);
    webkit_download_cancel(download);
    removePartial(saving.partial);
  }
}

std::string DownloadSaver::askWithSaveDialog(WebKitDownload* download, const std::string& folder,
                                             const std::string& name, const Busy& taken) {
  Gtk::FileChooserDialog dialog("保存文件", Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top))
      gtk_window_set_transient_for(GTK_WINDOW(dialog.gobj()), GTK_WINDOW(top));
  dialog.set_role("SaveDownload");
  dialog.add_button("取消(_C)", Gtk::RESPONSE_CANCEL);
  dialog.add_button("保存(_S)", Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.set_do_overwrite_confirmation(true);  // an existing file is replaced only when confirmed
  dialog.set_current_folder(folder);
  dialog.set_current_name(name);
  // run() keeps the main loop going, so other downloads may start or end while the dialog is open.
  // That is why `taken` is asked after each choice and not once beforehand. It returns an empty
  // string for a usable path, otherwise another name to offer; leaving the dialog any other way
  // returns an empty path.
  while (dialog.run() == Gtk::RESPONSE_ACCEPT) {
    const std::string target = dialog.get_filename();
    const std::string instead = taken(target);
    if (instead.empty()) return target;
    ui::messageBox(&dialog, "另一个下载正在保存为“" + fileNameOf(target) + "”，请换一个文件名。", "提示",
                   ui::MB_OK | ui::MB_ICONWARNING);
    dialog.set_current_name(instead);
  }
  return {};
}

std::vector<RunningDownload> DownloadSaver::running() const {
  // Pointers into saving_ suffice, since nothing is added or removed before the function returns.
  std::vector<const Saving*> order;
  for (const auto& [download, saving] : saving_) order.push_back(&saving);
  // The map is keyed by download; the start number puts the list in the order the targets were
  // chosen.
  std::sort(order.begin(), order.end(), [](const Saving* a, const Saving* b) { return a->order < b->order; });
  std::vector<RunningDownload> list;
  for (const Saving* saving : order)
    list.push_back({fileNameOf(saving->target), webkit_download_get_received_data_length(saving->download.get()),
                    promisedLength(saving->download.get()), saving->order,
                    webkit_download_get_web_view(saving->download.get())});
  return list;
}

void DownloadSaver::cancel(unsigned long id) {
  for (auto& [download, saving] : saving_)
    if (saving.order == id) {
      platform::logMessage("download of %s cancelled by the user", saving.target.c_str());
      // The entry stays until onFinished takes it out, so the download is still listed for a
      // moment.
      webkit_download_cancel(download);  // the engine reports it failed, and the partial file goes
      return;
    }
}

void DownloadSaver::follow(WebKitWebView* view, const std::function<bool()>& mayStart) {
  // Only the address of `mayStart` is stored, so the caller must keep that function alive and in
  // place until unfollow.
  g_object_set_data(G_OBJECT(view), kMayStartKey, const_cast<std::function<bool()>*>(&mayStart));
}

void DownloadSaver::unfollow(WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), kMayStartKey, nullptr);
}

bool DownloadSaver::mayStart(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const auto* gate =
      view ? static_cast<std::function<bool()>*>(g_object_get_data(G_OBJECT(view), kMayStartKey)) : nullptr;
  // A download without a view, or from a view nobody follows, has no gate and may start.
  return !gate || (*gate)();
}

bool DownloadSaver::reserved(const std::string& path) const {
  return std::any_of(saving_.begin(), saving_.end(), [&](const auto& entry) { return entry.second.target == path; });
}

std::string DownloadSaver::freeName(const std::string& folder, const std::string& name) const {
  // A name that merely exists on disk is returned unchanged, because replacing it is the save
  // dialog's question. Only a running download's target forces another name.
  if (!reserved(folder + "/" + name)) return name;
  const std::size_t maxBytes = nameMaxBytes(folder);
  for (int n = 1;; ++n) {
    std::string candidate = numberedFileName(name, n, maxBytes);
    const std::string path = folder + "/" + candidate;
    // A numbered name must also be new on disk: with "report.xlsx" being saved and "report
    // (1).xlsx" present, the answer is "report (2).xlsx".
    if (!reserved(path) && !exists(path)) return candidate;
  }
}

void DownloadSaver::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  // Refused before any handler is connected, so the cancel produces no message.
  if (!mayStart(download)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), self);
  g_signal_connect(download, "received-data", G_CALLBACK(onReceivedData), self);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), self);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), self);
}

gboolean DownloadSaver::onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  const std::string folder = downloadsFolder();
  const std::string name = saver->freeName(folder, safeFileName(suggested ? suggested : "", nameMaxBytes(folder)));
  // An error page is no file: the user hears so without being asked where to put it.
  if (std::string problem = missingData(statusOf(download), 0, 0, false); !problem.empty()) {
    platform::logWarning("download of %s not saved: the server answered %u", name.c_str(), statusOf(download));
    // Told here because no entry exists yet: the failure that follows the cancel finds nothing in
    // saving_ and stays silent.
    saver->tell(download, folder + "/" + name, problem);
    webkit_download_cancel(download);
    // TRUE tells WebKit the destination is dealt with, so no other handler chooses one.
    return TRUE;
  }
  // The callback looks at saving_ when it is called, so it also sees targets taken while the user
  // was choosing.
  const std::string target = saver->ask_(download, folder, name, [saver](const std::string& path) -> std::string {
    return saver->reserved(path) ? saver->freeName(folderOf(path), fileNameOf(path)) : "";
  });
  if (target.empty()) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // From here the target is reserved against other downloads, and the later handlers find this
  // one.
  Saving& saving = saver->saving_[download];
  // The entry holds its own reference, which keeps the download valid for running() and cancel().
  saving.download.reset(WEBKIT_DOWNLOAD(g_object_ref(download)));
  saving.target = target;
  // In the target's own folder, so the final move is a rename within one file system and not a
  // copy.
  saving.partial = partialPathFor(target, nameMaxBytes(folderOf(target)));
  // Recorded now, as it decides later whether putInPlace may overwrite. A file that turns up after
  // this moment was never confirmed for replacement.
  saving.replaces = exists(target);  // the save dialog asked
  saving.order = ++saver->started_;
  const platform::GCharPtr uri(g_filename_to_uri(saving.partial.c_str(), nullptr, nullptr));
  webkit_download_set_destination(download, uri.get());
  saver->progress_.emit();
  return TRUE;
}

void DownloadSaver::onReceivedData(WebKitDownload* download, guint64, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  auto it = saver->saving_.find(download);
  if (it == saver->saving_.end()) return;
  const guint64 received = webkit_download_get_received_data_length(download);
  const guint64 total = promisedLength(download);
  // Listeners hear of whole steps, not of each chunk. With 520000 bytes promised, 234000 received
  // is step 45 and 234500 still is, so nothing is emitted. Without a length a step is one MiB:
  // 3500000 bytes is step 3.
  const guint64 step = total ? received * 100 / total : received >> 20;
  if (step == it->second.shownStep) return;
  it->second.shownStep = step;
  saver->progress_.emit();
}

void DownloadSaver::onFailed(WebKitDownload* download, GError* error, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  auto it = saver->saving_.find(download);
  if (it == saver->saving_.end()) return;
  it->second.problem = failureReason(error);
  it->second.detail = error ? error->message : "failed";
  // Kept apart from `problem`, whose emptiness alone would look like success in onFinished.
  it->second.cancelled = it->second.problem.empty();
  removePartial(it->second.partial);
}

void DownloadSaver::onFinished(WebKitDownload* download, gpointer self) {
  // Emitted last, after a failure too.
  auto* saver = static_cast<DownloadSaver*>(self);
  auto it = saver->saving_.find(download);
  if (it == saver->saving_.end()) return;
  // Moved out and erased before anyone is told, so listeners that call running() no longer see
  // this download and its name is free again. The local copy's reference keeps the download alive
  // to the end of the function.
  Saving saving = std::move(it->second);
  saver->saving_.erase(it);
  g_signal_handlers_disconnect_by_data(download, saver);
  saver->progress_.emit();
  // onFailed has already removed the partial file.
  if (saving.cancelled) return;
  if (saving.problem.empty()) {
    // The engine takes a connection closed early for the end of the body where the protocol cannot
    // tell (HTTP/1.0, or a chunked body cut between two chunks): only a promised length shows it.
    const guint64 received = webkit_download_get_received_data_length(download);
    const guint64 promised = promisedLength(download);
    saving.problem = missingData(statusOf(download), promised, received, false);
    if (!saving.problem.empty())
      saving.detail = "received " + std::to_string(received) + " of " + std::to_string(promised) + " bytes";
  }
  if (!saving.problem.empty()) {
    // Needed for a body that came up short, which ends without onFailed; after a failure it finds
    // nothing left.
    removePartial(saving.partial);
    platform::logWarning("download of %s not saved: %s", saving.target.c_str(), saving.detail.c_str());
    saver->tell(download, saving.target, saving.problem);
    return;
  }
  const std::string saved = saver->putInPlace(saving);
  if (saved.empty()) {
    // errno is read before removePartial, whose unlinks could overwrite it.
    platform::logWarning("download not saved as %s: %s", saving.target.c_str(), g_strerror(errno));
    removePartial(saving.partial);
    saver->tell(download, saving.target, "无法保存到所选的位置");
    return;
  }
  // The path may carry a number the user did not choose, so the one really used is reported.
  saver->tell(download, saved, {});
}

std::string DownloadSaver::putInPlace(const Saving& saving) const {
  // The rename replaces the old file in one step, so it stays intact until the new one is
  // complete.
  if (saving.replaces) return g_rename(saving.partial.c_str(), saving.target.c_str()) == 0 ? saving.target : "";
  // A file that appeared at the target since the user chose it is not the user's to lose: the
  // download takes the next free name beside it.
  const std::string folder = folderOf(saving.target), name = fileNameOf(saving.target);
  const std::size_t maxBytes = nameMaxBytes(folder);
  // Tries the chosen name, then numbers 1 to 999, so the search ends even in a crowded folder.
  for (int n = 0; n < 1000; ++n) {
    const std::string target = n == 0 ? saving.target : folder + "/" + numberedFileName(name, n, maxBytes);
    // Another running download may have been promised this name without a file being there yet.
    // The chosen name itself needs no such check.
    if (n > 0 && reserved(target)) continue;
    if (renameNoReplace(saving.partial, target)) return target;
    // Another name helps only against an existing file; an error such as missing permission would
    // meet every number alike.
    if (errno != EEXIST) return {};
  }
  return {};
}

void DownloadSaver::tell(WebKitDownload* download, const std::string& target, const std::string& problem) const {
  if (!tell_) return;
  WebKitWebView* view = webkit_download_get_web_view(download);
  // The outcome gets its own reference to the view, so it can be kept after this call; it is null
  // for a download without a view.
  tell_({target, problem, platform::GObjectPtr<WebKitWebView>(view ? WEBKIT_WEB_VIEW(g_object_ref(view)) : nullptr)});
}

}  // namespace web
