/*
 * Sorts the engine's load errors and turns them into a page the user can read. relevance() tells
 * whether an error is worth showing at all, classify() names the kind of failure, and
 * errorPageHtml() puts the words for that kind into a page with a link back to the address. Server
 * errors do not come as a GError, so isEmptyServerError() judges them from the HTTP status and
 * length instead. The functions keep no state, and their results depend on their arguments alone.
 */
#include "web/failures/ErrorPage.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "platform/DisplayText.h"
#include "platform/Uri.h"

namespace web {
namespace {

// The texts go into the page as they are, without escaping, so they must stay free of markup
// characters.
struct Wording {
  const char* title;
  const char* what;
  const char* todo;
};

// The switch has no default, so a compiler can warn when a new failure has no words yet; Other
// leaves it for the general text at the end.
Wording wording(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::NoNetwork:
      return {"无法连接到网络", "这台电脑现在没有连上网络，页面无法打开。",
              "请检查网线或无线网络是否连好。网络恢复后，页面会自动重新连接，也可以点击“重新连接”。"};
    case LoadFailure::NameNotResolved:
      return {"找不到服务器", "无法查到服务器的地址，可能是网络没有连好，或者域名解析出了问题。",
              "请检查网络连接后点击“重新连接”；页面也会每隔一段时间自动重新连接。"};
    case LoadFailure::Refused:
      return {"服务器拒绝连接", "服务器现在没有响应连接请求，可能正在维护或暂时停止服务。",
              "请稍后点击“重新连接”；页面也会每隔一段时间自动重新连接。"};
    case LoadFailure::TimedOut:
      return {"连接超时", "服务器在规定时间内没有应答，可能是网络太慢或服务器太忙。",
              "请稍后点击“重新连接”；页面也会每隔一段时间自动重新连接。"};
    case LoadFailure::Tls:
      return {"连接不安全", "服务器的安全证书不受信任，或者安全连接无法建立。为保护您的账号和数据，页面没有打开。",
              "这不是重试能解决的问题：请联系服务商或网络管理员。问题解决后，可以点击“重新连接”。"};
    case LoadFailure::ServerError:
      return {"服务器出错", "服务器处理请求时出了错误，没有返回页面。",
              "请稍后点击“重新连接”；页面也会每隔一段时间自动重新连接。"};
    case LoadFailure::Blocked:
      return {"页面跳转被阻止", "页面要转到一个本软件不能打开的地址，已被阻止。", "点击“重新连接”回到原来的页面。"};
    case LoadFailure::Proxy:
      return {"无法连接到代理服务器", "页面要经过代理服务器打开，但代理服务器没有应答、拒绝了连接，或者没能连上网站。",
              "请确认代理服务器已经开启，并在窗口菜单的“代理设置…”中检查它的地址和端口。问题解决后，页面会自动重新"
              "连接，也可以点击“重新连接”。"};
    case LoadFailure::Other:
      break;
  }
  return {"页面无法打开", "打开页面时出了问题。", "请检查网络后点击“重新连接”；页面也会每隔一段时间自动重新连接。"};
}

// The engine's "frame load blocked by a content blocker".
constexpr int kBlockedByContentRule = 104;

bool isBlockedAddress(const GError* error) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR, kBlockedByContentRule) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT);
}

// Reads the error's domain directly, so the error must not be null; classify() checks that first.
// The same holds for connectionFailure().
bool isProxyError(const GError* error) {
  if (error->domain != G_IO_ERROR) return false;
  switch (error->code) {
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
      return true;
    default:
      return false;
  }
}

// Looks only at name lookup and socket errors. Whatever it does not know becomes Other, which
// classify() takes as no sign of a connection failure.
LoadFailure connectionFailure(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::NameNotResolved;
  if (error->domain != G_IO_ERROR) return LoadFailure::Other;
  switch (error->code) {
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE:
      return LoadFailure::NoNetwork;
    case G_IO_ERROR_CONNECTION_REFUSED:
      return LoadFailure::Refused;
    case G_IO_ERROR_TIMED_OUT:
      return LoadFailure::TimedOut;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return LoadFailure::NameNotResolved;
    default:
      return LoadFailure::Other;
  }
}

}  // namespace

ErrorRelevance relevance(const GError* error) {
  if (!error) return ErrorRelevance::Ignore;
  // Our own decisions (a blocked navigation, a response turned into a download or an error page)
  // and loads the user or the browser stopped are not failures to show.
  if (isBlockedAddress(error)) return ErrorRelevance::Show;
  // These domains are ignored as a whole, so the blocked addresses, which are policy errors too,
  // have to be picked out before this test.
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR ||
      error->domain == WEBKIT_PLUGIN_ERROR)
    return ErrorRelevance::Ignore;
  // A cancelled load can be reported in either the engine's or GIO's error domain, so both are
  // checked.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
    return ErrorRelevance::Ignore;
  return ErrorRelevance::Show;
}

// The order matters: blocked, proxy and TLS errors are recognised by themselves and keep their
// kind whether or not a proxy is in use. Only what is left is judged as a connection failure.
LoadFailure classify(const GError* error, bool throughProxy) {
  if (!error) return LoadFailure::Other;
  if (isBlockedAddress(error)) return LoadFailure::Blocked;
  if (isProxyError(error)) return LoadFailure::Proxy;
  if (error->domain == G_TLS_ERROR) return LoadFailure::Tls;
  const LoadFailure failure = connectionFailure(error);
  // A refused connection is Refused when direct but Proxy here, because it was the proxy that was
  // being contacted. An unrecognised error stays Other, as it does not show that the proxy is at
  // fault.
  if (throughProxy && failure != LoadFailure::Other) return LoadFailure::Proxy;
  return failure;
}

// A 503 with length 0 counts; a 404 with length 0 does not, nor does a 503 that brings its own
// text.
bool isEmptyServerError(unsigned status, guint64 contentLength) {
  return status >= 500 && status <= 599 && contentLength == 0;
}

// Goes together with wording(): the texts for these two kinds promise no automatic reconnection,
// while all the others do. Change both together.
bool retriesAutomatically(LoadFailure failure) {
  return failure != LoadFailure::Tls && failure != LoadFailure::Blocked;
}

std::string errorPageHtml(LoadFailure failure, const std::string& address, const PageColours& colours,
                          const std::string& detail) {
  const Wording w = wording(failure);
  const bool web = platform::isWebAddress(address);
  const std::string background = cssColour(colours.background, "#e7e7e7");
  const std::string text = cssColour(colours.text, "#333333");
  const std::string accent = cssColour(colours.accent, "#2f6fb3");
  std::string html =
      "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      // Nothing from outside, no script: the page is only text, a style sheet and a link.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
      "<title>" +
      std::string(w.title) + "</title><style>html,body{margin:0;height:100%;background:" + background +
      ";color:" + text +
      ";font:16px sans-serif}main{max-width:36em;margin:0 auto;padding:12% 2em 0}h1{font-size:22px;margin:0 0 "
      ".8em}p{line-height:1.6;margin:.4em 0}.address{color:#666;word-break:break-all}a.reconnect{display:inline-"
      "block;margin-top:1.2em;padding:.6em 2.4em;border-radius:4px;background:" +
      accent + ";color:#fff;text-decoration:none;font-size:17px}</style></head><body><main id=\"" +
      (failure == LoadFailure::Tls ? "tls" : "failure") + "\"><h1>" + w.title + "</h1><p>" + w.what + "</p><p>" +
      w.todo + "</p><p class=\"address\">地址：" + platform::markupEscaped(address) + "</p>";
  // The detail means something different for each kind, a proxy here and the refused address
  // below; for other kinds it is left out even when given.
  if (failure == LoadFailure::Proxy && !detail.empty())
    html += "<p class=\"address\">代理服务器：" + platform::markupEscaped(detail) + "</p>";
  if (failure == LoadFailure::Blocked && !detail.empty())
    html += "<p class=\"address\">被阻止的地址：" + platform::markupEscaped(detail) + "</p>";
  // A plain link does the reconnecting, since the page's content policy lets no script run. For an
  // address that is not a web one the page has no button, though the address is still shown as
  // text.
  if (web)
    html += "<a class=\"reconnect\" id=\"reconnect\" href=\"" + platform::markupEscaped(address) + "\">重新连接</a>";
  html += "</main></body></html>";
  return html;
}

}  // namespace web
