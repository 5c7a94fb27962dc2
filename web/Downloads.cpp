/*
 * Saves downloads under a temporary name and gives them their real one only when the data is
 * complete. A started download gets three handlers: deciding the destination asks for a target and
 * records it in saving_, a failure marks that entry and deletes the partial file, and the finish
 * removes the entry, then renames or discards the file. Entries are keyed by the download, so a
 * handler that finds none has nothing to do.
 */
#include "web/Downloads.h"

#include <glib/gstdio.h>
#include <gtkmm/filechooserdialog.h>

#include "platform/Log.h"

namespace web {
namespace {

std::string downloadsFolder() {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // GLib gives null when no Downloads folder is configured, and a configured one may no longer
  // exist; both cases fall back to the home folder.
  return dir && g_file_test(dir, G_FILE_TEST_IS_DIR) ? dir : g_get_home_dir();
}

bool downloadIsShort(WebKitDownload* download) {
  // A server that closes an HTTP/1.0 connection early ends the download without an error; the
  // promised length tells. It is the length on the wire, so only an unencoded body can be compared.
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return false;
  const guint64 promised = webkit_uri_response_get_content_length(response);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  const bool plain = !encoding || g_ascii_strcasecmp(encoding, "identity") == 0;
  // A length of 0 means none was announced, and such a download counts as complete. With 1000
  // bytes promised, 600 received is short; with a gzip encoding the answer is false whatever the
  // counts.
  return promised > 0 && plain && webkit_download_get_received_data_length(download) < promised;
}

}  // namespace

std::string partialPathFor(const std::string& target) {
  std::string candidate = target + ".part";
  // With a.pdf.part and a.pdf.1.part already there, the result for a.pdf is a.pdf.2.part.
  for (int n = 1; g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS); ++n)
    candidate = target + "." + std::to_string(n) + ".part";
  return candidate;
}

DownloadSaver::DownloadSaver(WebKitWebContext* context, AskTarget ask) : context_(context), ask_(std::move(ask)) {
  g_signal_connect(context_, "download-started", G_CALLBACK(onStarted), this);
}

DownloadSaver::~DownloadSaver() {
  g_signal_handlers_disconnect_by_data(context_, this);
  for (auto& [download, saving] : saving_) g_signal_handlers_disconnect_by_data(download, this);
}

std::string DownloadSaver::askWithSaveDialog(WebKitDownload* download, const std::string& suggested) {
  Gtk::FileChooserDialog dialog("保存文件", Gtk::FILE_CHOOSER_ACTION_SAVE);
  // The topmost widget of a view that is in no window is not a window, hence the check before the
  // cast.
  if (WebKitWebView* view = webkit_download_get_web_view(download))
    if (GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view)); GTK_IS_WINDOW(top))
      gtk_window_set_transient_for(GTK_WINDOW(dialog.gobj()), GTK_WINDOW(top));
  dialog.set_role("SaveDownload");
  dialog.add_button("取消(_C)", Gtk::RESPONSE_CANCEL);
  dialog.add_button("保存(_S)", Gtk::RESPONSE_ACCEPT);
  dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  dialog.set_do_overwrite_confirmation(true);  // an existing file is replaced only when confirmed
  dialog.set_current_folder(downloadsFolder());
  dialog.set_current_name(suggested.empty() ? "download" : suggested);
  if (dialog.run() != Gtk::RESPONSE_ACCEPT) return {};
  return dialog.get_filename();
}

void DownloadSaver::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), self);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), self);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), self);
}

gboolean DownloadSaver::onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  const std::string target = saver->ask_(download, suggested ? suggested : "");
  if (target.empty()) {
    // Nothing is in saving_ yet, so the failure and the finish that follow the cancel find no
    // entry and return.
    webkit_download_cancel(download);
    return TRUE;
  }
  const Saving& saving = saver->saving_[download] = {target, partialPathFor(target), false};
  gchar* uri = g_filename_to_uri(saving.partial.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void DownloadSaver::onFailed(WebKitDownload* download, GError*, gpointer self) {
  auto* saver = static_cast<DownloadSaver*>(self);
  auto it = saver->saving_.find(download);
  if (it == saver->saving_.end()) return;
  // The entry stays: the finish still comes and must see this mark, or it would go on to the
  // rename.
  it->second.failed = true;
  g_unlink(it->second.partial.c_str());
}

void DownloadSaver::onFinished(WebKitDownload* download, gpointer self) {
  // Emitted last, after a failure too.
  auto* saver = static_cast<DownloadSaver*>(self);
  auto it = saver->saving_.find(download);
  if (it == saver->saving_.end()) return;
  // A copy, because erasing the entry destroys the strings still needed below.
  const Saving saving = it->second;
  saver->saving_.erase(it);
  if (saving.failed) return;
  if (downloadIsShort(download)) {
    platform::logWarning("download of %s ended early: not saved", saving.target.c_str());
    g_unlink(saving.partial.c_str());
    return;
  }
  // Both paths are in the same folder, so the rename can replace an existing target in one step,
  // without copying data.
  if (g_rename(saving.partial.c_str(), saving.target.c_str()) != 0) {
    platform::logWarning("download not saved as %s", saving.target.c_str());
    g_unlink(saving.partial.c_str());
  }
}

}  // namespace web
