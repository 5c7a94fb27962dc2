// The error page in a real browser view: it replaces a page that cannot be loaded, in Chinese, under
// the failed address, so that reloading the view tries that address again.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "platform/GObjectPtr.h"
#include "tests/unit/LoopSupport.h"
#include "web/WebBrowser.h"

namespace {

using namespace std::chrono_literals;
using testsupport::runUntil;

// An address on this machine where nothing listens: a port that was free a moment ago.
std::string refusedAddress() {
  const auto socket =
      platform::adoptGObject(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr));
  const auto loopback = platform::adoptGObject(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  // Port 0 asks the system to pick a free port, which is read back from the bound socket below.
  const auto any = platform::adoptGObject(g_inet_socket_address_new(loopback.get(), 0));
  // Bound but never set to listen. The socket is released when the function returns, so a
  // connection to the port finds nobody and is refused.
  g_socket_bind(socket.get(), any.get(), FALSE, nullptr);
  const auto bound = platform::adoptGObject(g_socket_get_local_address(socket.get(), nullptr));
  const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
  return "http://127.0.0.1:" + std::to_string(port) + "/console";
}

// Counts the view's loads from its "load-changed" signal. The handler is static because GLib calls
// a plain function and passes the log back as its last argument.
struct LoadLog {
  std::vector<std::string> started;
  int finished = 0;
  static void record(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* log = static_cast<LoadLog*>(self);
    // The view can have no address yet; an empty text then stands in, since a std::string cannot
    // be built from null.
    const char* uri = webkit_web_view_get_uri(view);
    if (event == WEBKIT_LOAD_STARTED) log->started.push_back(uri ? uri : "");
    if (event == WEBKIT_LOAD_FINISHED) ++log->finished;
  }
};

std::string title(WebKitWebView* view) {
  const char* text = webkit_web_view_get_title(view);
  return text ? text : "";
}

TEST(ErrorPageView, RefusedAddressGetsTheChinesePageAndReloadTriesTheAddressAgain) {
  Gtk::Window window;
  web::WebBrowser browser("WebBrowser1");
  window.add(browser.widget());
  window.resize(600, 400);
  window.show();
  LoadLog log;
  const std::string kRefused = refusedAddress();
  // Connected before the first navigation, so that its loads are logged as well.
  g_signal_connect(browser.view(), "load-changed", G_CALLBACK(LoadLog::record), &log);

  browser.navigate(kRefused);
  ASSERT_TRUE(runUntil([&] { return title(browser.view()) == "服务器拒绝连接"; }, 15s))
      << "title: " << title(browser.view()) << " loads started: " << log.started.size() << " finished: " << log.finished
      << " progress: " << webkit_web_view_get_estimated_load_progress(browser.view());
  EXPECT_EQ(browser.address(), kRefused) << "the error page is not shown under the failed address";

  // The index at which the reload's first load will be logged. The title is already the expected
  // one before the reload, so it cannot show by itself that anything was tried again; the log can.
  const size_t before = log.started.size();
  const int finishedBefore = log.finished;
  webkit_web_view_reload(browser.view());
  ASSERT_TRUE(runUntil([&] { return log.finished > finishedBefore; }, 15s));
  // Fatal, because the next line reads the entry at this index.
  ASSERT_GT(log.started.size(), before);
  EXPECT_EQ(log.started[before], kRefused) << "reload did not try the failed address";
  EXPECT_TRUE(runUntil([&] { return title(browser.view()) == "服务器拒绝连接"; }, 15s));
  // The handler holds a plain pointer to log, which is declared after browser and so destroyed
  // before it; a later load signal would write to a dead object.
  g_signal_handlers_disconnect_by_data(browser.view(), &log);
}

}  // namespace
