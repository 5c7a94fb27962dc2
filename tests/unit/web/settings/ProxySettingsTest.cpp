// The proxy settings as the dialog and the settings file give them: what passes, what the engine
// is given, and which addresses go through the proxy.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/GObjectPtr.h"
#include "web/settings/ProxySettings.h"

namespace {

using web::ProxyFields;
using web::ProxyKind;
using web::ProxyMode;
using web::ProxyProblem;

ProxyFields manual(std::string host, std::string port, std::string bypass = {}, ProxyKind kind = ProxyKind::Http) {
  return {.mode = ProxyMode::Manual, .kind = kind, .host = host, .port = port, .bypass = bypass};
}

TEST(ProxySettings, HostsAndPortsOfAManualProxy) {
  struct Case {
    const char* host;
    const char* port;
    ProxyProblem problem;
    const char* engineUri;  // when it passes
  };
  const std::vector<Case> cases = {
      {"proxy.corp.example", "3128", ProxyProblem::None, "http://proxy.corp.example:3128"},
      {"  Proxy.Corp.Example ", " 8080 ", ProxyProblem::None, "http://proxy.corp.example:8080"},
      {"192.168.1.10", "1", ProxyProblem::None, "http://192.168.1.10:1"},
      {"::1", "65535", ProxyProblem::None, "http://[::1]:65535"},
      {"[fe80::1]", "3128", ProxyProblem::None, "http://[fe80::1]:3128"},
      {"proxy_01", "3128", ProxyProblem::None, "http://proxy_01:3128"},
      {"代理.例子.中国", "3128", ProxyProblem::None, "http://xn--mnq481g.xn--fsqu00a.xn--fiqs8s:3128"},
      {"", "3128", ProxyProblem::NoHost, nullptr},
      {"   ", "3128", ProxyProblem::NoHost, nullptr},
      {"http://proxy.example", "3128", ProxyProblem::BadHost, nullptr},
      {"proxy.example:3128", "3128", ProxyProblem::BadHost, nullptr},
      {"user:secret@proxy.example", "3128", ProxyProblem::BadHost, nullptr},
      {"proxy.example/path", "3128", ProxyProblem::BadHost, nullptr},
      {"proxy example", "3128", ProxyProblem::BadHost, nullptr},
      {"-proxy.example", "3128", ProxyProblem::BadHost, nullptr},
      {"proxy..example", "3128", ProxyProblem::BadHost, nullptr},
      {"10.0.0.300", "3128", ProxyProblem::BadHost, nullptr},
      {"fe80::1%eth0", "3128", ProxyProblem::BadHost, nullptr},
      {"proxy.example", "", ProxyProblem::BadPort, nullptr},
      {"proxy.example", "0", ProxyProblem::BadPort, nullptr},
      {"proxy.example", "65536", ProxyProblem::BadPort, nullptr},
      {"proxy.example", "99999999999", ProxyProblem::BadPort, nullptr},
      {"proxy.example", "-80", ProxyProblem::BadPort, nullptr},
      {"proxy.example", "80a", ProxyProblem::BadPort, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " / " + c.port);
    const web::ProxyCheck check = web::checkProxy(manual(c.host, c.port));
    EXPECT_EQ(check.problem, c.problem);
    ASSERT_EQ(check.settings.has_value(), c.engineUri != nullptr);
    if (c.engineUri) {
      EXPECT_EQ(web::proxyUri(*check.settings), c.engineUri);
    } else {
      EXPECT_FALSE(web::proxyProblemText(check).empty());
      EXPECT_FALSE(web::proxyProblemLog(check).empty());
    }
  }
}

TEST(ProxySettings, SocksProxiesAndHowTheUserSeesTheProxy) {
  const auto check = web::checkProxy(manual("::1", "1080", "", ProxyKind::Socks5));
  ASSERT_TRUE(check.settings);
  EXPECT_EQ(web::proxyUri(*check.settings), "socks5://[::1]:1080");
  EXPECT_EQ(web::proxyName(*check.settings), "[::1]:1080");
}

TEST(ProxySettings, BypassEntriesAreTheFormsTheEngineMatches) {
  const auto check = web::checkProxy(
      manual("proxy.example", "3128",
             "localhost, 127.0.0.1;*.Corp.Example  .intra.example\tintranet:8080 10.0.0.0/8，fe80::/10；[::1]:443、::1 "
             "192.168.1.5:80 localhost"));
  ASSERT_TRUE(check.settings) << web::proxyProblemLog(check);
  EXPECT_EQ(check.settings->bypass,
            (std::vector<std::string>{"localhost", "127.0.0.1", "*.corp.example", ".intra.example", "intranet:8080",
                                      "10.0.0.0/8", "fe80::/10", "[::1]:443", "::1", "192.168.1.5:80"}));
  // The dialog shows them again as a list the check takes back unchanged.
  const auto again = web::checkProxy(manual("proxy.example", "3128", web::bypassText(check.settings->bypass)));
  ASSERT_TRUE(again.settings);
  EXPECT_EQ(again.settings->bypass, check.settings->bypass);

  for (const char* bad : {"*", "*.", "http://intra.example", "intra.example/path", "10.0.0.0/33", "intra:0",
                          "intra:http", "[::1", "*.10.0.0.1", "a b/c", "intra.example:"}) {
    SCOPED_TRACE(bad);
    const auto refused = web::checkProxy(manual("proxy.example", "3128", std::string("ok.example,") + bad));
    EXPECT_EQ(refused.problem, ProxyProblem::BadBypass);
    EXPECT_FALSE(refused.settings);
    EXPECT_NE(web::proxyProblemText(refused).find(refused.culprit), std::string::npos);
  }
}

TEST(ProxySettings, OtherModesKeepAManualProxyThatPassesAndDropOneThatDoesNot) {
  for (ProxyMode mode : {ProxyMode::Desktop, ProxyMode::None}) {
    ProxyFields fields = manual("proxy.example", "3128", "intra.example", ProxyKind::Socks5);
    fields.mode = mode;
    const auto kept = web::checkProxy(fields);
    ASSERT_TRUE(kept.settings);
    EXPECT_EQ(kept.settings->mode, mode);
    EXPECT_EQ(web::proxyUri(*kept.settings), "socks5://proxy.example:3128");
    EXPECT_EQ(kept.settings->bypass, std::vector<std::string>{"intra.example"});

    fields.port = "99999";
    const auto dropped = web::checkProxy(fields);
    ASSERT_TRUE(dropped.settings);
    EXPECT_EQ(dropped.settings->mode, mode);
    EXPECT_TRUE(dropped.settings->host.empty());
    EXPECT_EQ(dropped.settings->port, 0);
  }
}

TEST(ProxySettings, WhichAddressesGoThroughTheManualProxy) {
  const auto check = web::checkProxy(manual("127.0.0.1", "3128", "*.intra.example, 10.0.0.0/8, pay.example:8443"));
  ASSERT_TRUE(check.settings);
  const web::ProxySettings& proxy = *check.settings;
  struct Case {
    const char* address;
    bool throughProxy;
  };
  for (const Case& c : {Case{"http://wx.vendor.example/", true}, Case{"https://127.0.0.1:8080/console", true},
                        Case{"http://intra.example/", false}, Case{"http://app.intra.example/x", false},
                        Case{"http://10.1.2.3/", false}, Case{"https://pay.example:8443/", false},
                        Case{"https://pay.example/", true}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(web::manualProxyFor(proxy, c.address), c.throughProxy ? "127.0.0.1:3128" : "");
  }
  web::ProxySettings notManual = proxy;
  notManual.mode = ProxyMode::Desktop;
  EXPECT_EQ(web::manualProxyFor(notManual, "http://wx.vendor.example/"), "");
}

TEST(ProxySettings, AProxyIsNamedWithoutItsLogin) {
  for (const auto& [uri, name] : std::vector<std::pair<std::string, std::string>>{
           {"http://10.0.0.8:3128", "10.0.0.8:3128"},
           {"http://front-desk:pa55w0rd@proxy.corp.example:8080/", "proxy.corp.example:8080"},
           {"socks5://[fe80::1]:1080", "[fe80::1]:1080"},
           {"direct://", ""},
           {"not a proxy", ""}}) {
    EXPECT_EQ(web::proxyNameOf(uri), name) << uri;
  }
}

// Runs the lookups under way until `done` holds or 10 s have passed.
bool iterateUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// The desktop's proxy as GIO's resolver finds it; off GNOME it looks in the environment.
TEST(ProxySettings, TheDesktopsProxyIsFoundInTheBackgroundAndNotToldOnceCancelled) {
  g_unsetenv("XDG_CURRENT_DESKTOP");
  g_setenv("http_proxy", "http://front-desk:pa55w0rd@10.9.8.7:3128", TRUE);
  g_setenv("no_proxy", "intra.example", TRUE);
  const auto cancelled = platform::adoptGObject(g_cancellable_new());
  g_cancellable_cancel(cancelled.get());
  const auto open = platform::adoptGObject(g_cancellable_new());
  std::optional<std::string> told, vendor, intra;
  web::findProxyFor(web::ProxySettings{}, "http://wx.vendor.example/", cancelled.get(),
                    [&](const std::string& proxy) { told = proxy; });
  web::findProxyFor(web::ProxySettings{}, "http://wx.vendor.example/", open.get(),
                    [&](const std::string& proxy) { vendor = proxy; });
  web::findProxyFor(web::ProxySettings{}, "http://intra.example/", open.get(),
                    [&](const std::string& proxy) { intra = proxy; });
  EXPECT_TRUE(iterateUntil([&] { return vendor && intra; }));
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(vendor, "10.9.8.7:3128");
  EXPECT_EQ(intra, "");
  EXPECT_EQ(told, std::nullopt);
  g_unsetenv("http_proxy");
  g_unsetenv("no_proxy");
}

}  // namespace
