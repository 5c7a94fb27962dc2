#pragma once
// The browser's own page for a page that could not be shown: what happened in plain Chinese, the
// address, and a "重新连接" button that loads the address again. It is self-contained (no outside
// resources, no script) and escapes everything it shows.
#include <glib.h>

#include <string>

#include "web/PageColours.h"

namespace web {

enum class LoadFailure {
  NoNetwork,        // the machine has no route to the server
  NameNotResolved,  // the server's name could not be looked up
  Refused,          // the server's machine answered, but nothing listens there
  TimedOut,         // no answer in time
  Tls,              // the server's certificate or TLS connection is not trusted
  ServerError,      // HTTP 5xx without a page of the server's own
  Blocked,          // the server or the page sent the browser to an address it does not open
  Proxy,            // the proxy the page goes through did not answer or could not reach the server
  Other,
};

// Which failure a load error of the engine (load-failed) is; nullopt-like Ignore for errors that
// are not failures to show a page (a cancelled load, a download, a policy decision of ours).
enum class ErrorRelevance { Show, Ignore };
ErrorRelevance relevance(const GError* error);
// `throughProxy`: the address was loaded through a proxy the user set. Then a connection that
// fails is the proxy's failure, since the proxy is what the engine connects to.
LoadFailure classify(const GError* error, bool throughProxy = false);

// Whether the browser may load the address again by itself after this failure. A TLS failure is
// never retried on its own: only the user's press tries again, and nothing waves it through.
bool retriesAutomatically(LoadFailure failure);

// Whether a main page's HTTP response is a server error without a page of its own to show
// (`contentLength` as the engine reports it; an unknown length is not empty).
bool isEmptyServerError(unsigned status, guint64 contentLength);

// The error page for `address`. Only a web address (http, https) becomes the button's target. A
// proxy failure names the proxy ("host:port") where it is known, a blocked page the address that
// was refused.
std::string errorPageHtml(LoadFailure failure, const std::string& address, const PageColours& colours = {},
                          const std::string& detail = {});

}  // namespace web
