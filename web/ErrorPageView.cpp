/*
 * Replaces a page that failed to load with an error page and keeps track of how to get back. The
 * failure handlers classify the error and call show, which remembers the address to retry, loads
 * the error page and informs the reconnector. Loading the error page raises load events of its
 * own, so errorPageLoading_ tells them from those of a real page, whose commit ends the error
 * state.
 */
#include "web/ErrorPageView.h"

#include "platform/Log.h"
#include "platform/Uri.h"

namespace web {

ErrorPageView::ErrorPageView(WebKitWebView* view, ErrorPageColours colours, ProxyFor proxyFor)
    : view_(view), colours_(std::move(colours)), proxyFor_(std::move(proxyFor)), reconnector_(GTK_WIDGET(view), [this] {
        // A commit of a real page clears the address, so a retry that comes after it loads
        // nothing.
        if (!failedAddress_.empty()) webkit_web_view_load_uri(view_, failedAddress_.c_str());
      }) {
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onTlsFailed), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

ErrorPageView::~ErrorPageView() {
  g_signal_handlers_disconnect_by_data(view_, this);
}

void ErrorPageView::show(LoadFailure failure, const std::string& address, const std::string& shownAs) {
  failedAddress_ = address;
  // Must be set before the load below, or the error page's own events would overwrite requested_
  // and count as a recovery.
  errorPageLoading_ = true;
  // An empty std::function throws when called, so proxyFor_ is tested first here and in
  // onLoadFailed.
  const std::string proxy = failure == LoadFailure::Proxy && proxyFor_ ? proxyFor_(address) : "";
  webkit_web_view_load_alternate_html(view_, errorPageHtml(failure, address, colours_, proxy).c_str(), shownAs.c_str(),
                                      nullptr);
  reconnector_.failed(retriesAutomatically(failure) && platform::isWebAddress(address));
}

gboolean ErrorPageView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  if (relevance(error) == ErrorRelevance::Ignore) return FALSE;
  auto* page = static_cast<ErrorPageView*>(self);
  const bool throughProxy = page->proxyFor_ && uri && !page->proxyFor_(uri).empty();
  const LoadFailure failure = classify(error, throughProxy);
  platform::logWarning("\"%s\" could not be shown%s: %s (%s %d)", uri, throughProxy ? " through the proxy" : "",
                       error->message, g_quark_to_string(error->domain), error->code);
  if (failure == LoadFailure::Blocked) {
    // The blocked address is no way back: the page the user was on, or the one asked for, is.
    const std::string back = page->lastPage_.empty() ? page->requested_ : page->lastPage_;
    page->show(failure, back);
    return TRUE;
  }
  page->show(failure, uri ? uri : "");
  return TRUE;
}

gboolean ErrorPageView::onTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                                    gpointer self) {
  // Never waved through: the page stays away and nothing is retried without the user.
  platform::logWarning("\"%s\" was not opened: its TLS certificate is not trusted (flags 0x%x)", uri,
                       static_cast<unsigned>(flags));
  static_cast<ErrorPageView*>(self)->show(LoadFailure::Tls, uri ? uri : "");
  return TRUE;
}

void ErrorPageView::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<ErrorPageView*>(self);
  // A redirect does not raise this event again, so requested_ keeps the address the load began
  // with.
  if (event == WEBKIT_LOAD_STARTED && !page->errorPageLoading_) {
    const char* uri = webkit_web_view_get_uri(view);
    page->requested_ = uri ? uri : "";
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (page->errorPageLoading_) {
    page->errorPageLoading_ = false;
    return;
  }
  // A page of the web is shown again.
  const char* uri = webkit_web_view_get_uri(view);
  // A committed about:blank ends the error state too, but leaves lastPage_ at the last real web
  // page.
  if (uri && platform::isWebAddress(uri)) page->lastPage_ = uri;
  page->failedAddress_.clear();
  page->reconnector_.recovered();
}

}  // namespace web
