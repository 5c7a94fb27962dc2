/*
 * Turns a failed load into an error page in the same view and tells the reconnector whether to
 * retry. The failure handlers classify the error and end in show(), for some connection failures
 * after an asynchronous proxy lookup. show() records failedAddress_, sets errorPageLoading_ and
 * starts the replacement load, whose own load-changed events onLoadChanged() tells apart by that
 * flag. The next commit without the flag counts as recovery: it clears failedAddress_ and resets
 * the reconnector.
 */
#include "web/failures/LoadFailureHandler.h"

#include "platform/Log.h"
#include "platform/Uri.h"

namespace web {

LoadFailureHandler::LoadFailureHandler(WebKitWebView* view, PageColours colours, FindProxy findProxy)
    : view_(view),
      colours_(std::move(colours)),
      findProxy_(std::move(findProxy)),
      reconnector_(GTK_WIDGET(view), [this] {
        // This runs later, from the reconnector's timer or signals: failedAddress_ is declared
        // after reconnector_ and is not yet constructed while the lambda is stored.
        if (!failedAddress_.empty()) webkit_web_view_load_uri(view_, failedAddress_.c_str());
      }) {
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onTlsFailed), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

LoadFailureHandler::~LoadFailureHandler() {
  // The lookup's callback captures this, so the lookup is cancelled before the members go.
  cancelProxyLookup();
  g_signal_handlers_disconnect_by_data(view_, this);
}

void LoadFailureHandler::cancelProxyLookup() {
  if (proxyLookup_) g_cancellable_cancel(proxyLookup_.get());
  proxyLookup_.reset();
}

void LoadFailureHandler::show(LoadFailure failure, const std::string& address, const std::string& shownAs,
                              const std::string& detail) {
  cancelProxyLookup();
  failedAddress_ = address;
  // Set before the load begins, so that the error page's own start does not overwrite requested_
  // and its commit is not taken for a recovery.
  errorPageLoading_ = true;
  webkit_web_view_load_alternate_html(view_, errorPageHtml(failure, address, colours_, detail).c_str(), shownAs.c_str(),
                                      nullptr);
  reconnector_.failed(retriesAutomatically(failure) && platform::isWebAddress(address));
}

gboolean LoadFailureHandler::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  if (relevance(error) == ErrorRelevance::Ignore) return FALSE;
  auto* page = static_cast<LoadFailureHandler*>(self);
  const LoadFailure failure = classify(error);
  platform::logWarning("\"%s\" could not be shown: %s (%s %d)", uri, error->message, g_quark_to_string(error->domain),
                       error->code);
  if (failure == LoadFailure::Blocked) {
    // The blocked address is no way back: the page the user was on, or the one asked for, is.
    const std::string back = page->lastPage_.empty() ? page->requested_ : page->lastPage_;
    // With web page A shown and a link to B blocked, the error page stands for A, and reconnecting
    // loads A.
    page->show(failure, back);
    return TRUE;
  }
  page->showConnectionFailure(error, uri ? uri : "");
  return TRUE;
}

void LoadFailureHandler::showConnectionFailure(const GError* error, const std::string& address) {
  const LoadFailure direct = classify(error, false);
  if (!findProxy_ || classify(error, true) != LoadFailure::Proxy) {
    show(direct, address);
    return;
  }
  // Until the answer comes the view shows what it showed; a new load cancels the question.
  cancelProxyLookup();
  proxyLookup_.reset(g_cancellable_new());
  // The error belongs to the signal emission and may be gone when the answer comes, so the lambda
  // keeps the failure computed from it and a copy of the address.
  findProxy_(address, proxyLookup_.get(), [this, direct, address](const std::string& proxy) {
    show(proxy.empty() ? direct : LoadFailure::Proxy, address, address, proxy);
  });
}

gboolean LoadFailureHandler::onTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags flags,
                                         gpointer self) {
  // Never waved through: the page stays away and nothing is retried without the user.
  platform::logWarning("\"%s\" was not opened: its TLS certificate is not trusted (flags 0x%x)", uri,
                       static_cast<unsigned>(flags));
  static_cast<LoadFailureHandler*>(self)->show(LoadFailure::Tls, uri ? uri : "");
  return TRUE;
}

void LoadFailureHandler::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<LoadFailureHandler*>(self);
  if (event == WEBKIT_LOAD_STARTED && !page->errorPageLoading_) {
    const char* uri = webkit_web_view_get_uri(view);
    page->requested_ = uri ? uri : "";
    page->cancelProxyLookup();  // the failed page is left behind
  }
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // The flag lasts for one commit. failedAddress_ and the scheduled retry stay, because what was
  // committed is the error page.
  if (page->errorPageLoading_) {
    page->errorPageLoading_ = false;
    return;
  }
  // A page of the web is shown again.
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && platform::isWebAddress(uri)) page->lastPage_ = uri;
  page->failedAddress_.clear();
  page->reconnector_.recovered();
}

}  // namespace web
