#pragma once
// Puts the error page into a browser view whenever a page of it cannot be shown, and takes it away
// again: the page is loaded in place of the failed address (so reloading the view tries that
// address), and the reconnector tries again on its own unless the failure rules that out.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "web/ErrorPage.h"
#include "web/Reconnector.h"

namespace web {

class ErrorPageView {
 public:
  // The proxy ("host:port") that loading an address goes through, or "".
  using ProxyFor = std::function<std::string(const std::string& address)>;

  ErrorPageView(WebKitWebView* view, ErrorPageColours colours, ProxyFor proxyFor = {});
  ~ErrorPageView();
  ErrorPageView(const ErrorPageView&) = delete;
  ErrorPageView& operator=(const ErrorPageView&) = delete;

  // Shows the error page for `address` (what "重新连接" loads) in place of `shownAs`.
  void show(LoadFailure failure, const std::string& address, const std::string& shownAs);
  void show(LoadFailure failure, const std::string& address) { show(failure, address, address); }
  // The address of the last web page shown, or empty.
  const std::string& lastPage() const { return lastPage_; }

 private:
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean onTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  ErrorPageColours colours_;
  ProxyFor proxyFor_;
  Reconnector reconnector_;
  std::string failedAddress_;
  std::string lastPage_;
  std::string requested_;
  bool errorPageLoading_ = false;
};

}  // namespace web
