#pragma once
// Puts the error page into a browser view whenever a page of it cannot be shown, and takes it away
// again: the page is loaded in place of the failed address (so reloading the view tries that
// address), and the reconnector tries again on its own unless the failure rules that out. A
// connection that failed through a proxy is the proxy's failure, and the page names the proxy.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/GObjectPtr.h"
#include "web/failures/ErrorPage.h"
#include "web/failures/Reconnector.h"

namespace web {

class LoadFailureHandler {
 public:
  // Finds the proxy ("host:port") that loading an address goes through, or "" (web::findProxyFor).
  using FindProxy = std::function<void(const std::string& address, GCancellable* cancellable,
                                       std::function<void(const std::string& proxy)> found)>;

  LoadFailureHandler(WebKitWebView* view, PageColours colours, FindProxy findProxy = {});
  ~LoadFailureHandler();
  LoadFailureHandler(const LoadFailureHandler&) = delete;
  LoadFailureHandler& operator=(const LoadFailureHandler&) = delete;

  // Shows the error page for `address` (what "重新连接" loads) in place of `shownAs`; a proxy
  // failure names the proxy where it is known, a blocked page the address refused (`detail`).
  void show(LoadFailure failure, const std::string& address, const std::string& shownAs,
            const std::string& detail = {});
  void show(LoadFailure failure, const std::string& address) { show(failure, address, address); }
  // The address of the last web page shown, or empty.
  const std::string& lastPage() const { return lastPage_; }

 private:
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean onTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  // Shows the page for a failed connection once it is known whether it went through a proxy.
  void showConnectionFailure(const GError* error, const std::string& address);
  void cancelProxyLookup();

  WebKitWebView* view_;
  PageColours colours_;
  FindProxy findProxy_;
  platform::GObjectPtr<GCancellable> proxyLookup_;
  Reconnector reconnector_;
  std::string failedAddress_;
  std::string lastPage_;
  std::string requested_;
  bool errorPageLoading_ = false;
};

}  // namespace web
