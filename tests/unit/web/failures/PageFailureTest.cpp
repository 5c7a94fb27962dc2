// What the browser does when a page cannot be shown: which failure it was, what the error page
// says and links to, when it tries again, which navigations are stopped, and when a process that
// used too much memory is reloaded.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/GLibPtr.h"
#include "web/failures/CrashRecovery.h"
#include "web/failures/ErrorPage.h"
#include "web/failures/ReconnectSchedule.h"

namespace {

using namespace std::chrono_literals;
using web::LoadFailure;

// One engine error with the two answers expected of it: whether it deserves an error page at all,
// and which failure that page is about. For the rows marked Ignore the failure is only a filler,
// since the loop below does not compare it.
struct ErrorCase {
  GQuark domain;
  int code;
  web::ErrorRelevance relevance;
  LoadFailure failure;
};

TEST(LoadFailure, EngineErrorsAreSortedByWhatTheUserCanDo) {
  const std::vector<ErrorCase> cases = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, web::ErrorRelevance::Show, LoadFailure::Refused},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, web::ErrorRelevance::Show, LoadFailure::NoNetwork},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, web::ErrorRelevance::Show, LoadFailure::NoNetwork},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, web::ErrorRelevance::Show, LoadFailure::TimedOut},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, web::ErrorRelevance::Show, LoadFailure::NameNotResolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, web::ErrorRelevance::Show, LoadFailure::NameNotResolved},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, web::ErrorRelevance::Show, LoadFailure::Tls},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, web::ErrorRelevance::Show, LoadFailure::Other},
      // An address the engine will not load or cannot show.
      {WEBKIT_POLICY_ERROR, 104, web::ErrorRelevance::Show, LoadFailure::Blocked},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, web::ErrorRelevance::Show, LoadFailure::Blocked},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, web::ErrorRelevance::Show,
       LoadFailure::Blocked},
      // Not failures to show a page: a stopped load, our own policy decisions, a download.
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, web::ErrorRelevance::Ignore, LoadFailure::Other},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, web::ErrorRelevance::Ignore, LoadFailure::Other},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, web::ErrorRelevance::Ignore,
       LoadFailure::Other},
      {WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_NETWORK, web::ErrorRelevance::Ignore, LoadFailure::Other},
  };
  for (const auto& c : cases) {
    // g_set_error_literal expects the place it writes to hold no earlier error, so each row gets a
    // holder of its own instead of reusing the one before.
    platform::GErrorHolder error;
    g_set_error_literal(error.out(), c.domain, c.code, "x");
    // The message gives domain and code together because an error code means something only within
    // its domain.
    EXPECT_EQ(web::relevance(error.get()), c.relevance) << g_quark_to_string(c.domain) << " " << c.code;
    // Sorting into a failure matters only for errors that are shown. An ignored one, such as a
    // cancelled load, never gets as far as classify in this test.
    if (c.relevance == web::ErrorRelevance::Show) {
      EXPECT_EQ(web::classify(error.get()), c.failure) << g_quark_to_string(c.domain) << " " << c.code;
    }
  }
  // With no error at all there is nothing to show, so a null pointer must be accepted and ignored.
  EXPECT_EQ(web::relevance(nullptr), web::ErrorRelevance::Ignore);
}

TEST(LoadFailure, ThroughAProxyAFailedConnectionIsTheProxys) {
  // The same error with its two expected readings, chosen by the second argument of classify. A
  // refused connection is Refused when made directly but Proxy when made through one, because then
  // it was the proxy that could not be reached.
  struct Case {
    GQuark domain;
    int code;
    LoadFailure direct, throughProxy;
  };
  const std::vector<Case> cases = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadFailure::Refused, LoadFailure::Proxy},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadFailure::TimedOut, LoadFailure::Proxy},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, LoadFailure::NoNetwork, LoadFailure::Proxy},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadFailure::NameNotResolved, LoadFailure::Proxy},
      // The proxy's own answers, also from a proxy the desktop set.
      {G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, LoadFailure::Proxy, LoadFailure::Proxy},
      {G_IO_ERROR, G_IO_ERROR_PROXY_NEED_AUTH, LoadFailure::Proxy, LoadFailure::Proxy},
      {G_IO_ERROR, G_IO_ERROR_PROXY_AUTH_FAILED, LoadFailure::Proxy, LoadFailure::Proxy},
      {G_IO_ERROR, G_IO_ERROR_PROXY_NOT_ALLOWED, LoadFailure::Proxy, LoadFailure::Proxy},
      // What the server says or is stays its own.
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadFailure::Tls, LoadFailure::Tls},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, LoadFailure::Blocked, LoadFailure::Blocked},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, LoadFailure::Other, LoadFailure::Other},
  };
  for (const auto& c : cases) {
    platform::GErrorHolder error;
    g_set_error_literal(error.out(), c.domain, c.code, "x");
    // The flag only changes errors of connecting and resolving. The proxy's own errors are Proxy
    // even with false here, and certificate or policy errors stay the same with true.
    EXPECT_EQ(web::classify(error.get(), false), c.direct) << g_quark_to_string(c.domain) << " " << c.code;
    EXPECT_EQ(web::classify(error.get(), true), c.throughProxy) << g_quark_to_string(c.domain) << " " << c.code;
  }
  // A proxy may come back by itself, so this failure is retried like a lost network. It is checked
  // here because the list in the test of automatic retries leaves it out.
  EXPECT_TRUE(web::retriesAutomatically(LoadFailure::Proxy));
}

TEST(ErrorPage, ABlockedPageNamesTheAddressRefused) {
  const std::string html =
      web::errorPageHtml(LoadFailure::Blocked, "http://wx.vendor.example/", {}, "http://ads.example/<to-file>");
  // The last argument is put into the page as text, so its angle brackets must arrive as entities.
  // Otherwise "<to-file>" would be taken for an element and vanish from the sentence.
  EXPECT_NE(html.find("<p class=\"address\">被阻止的地址：http://ads.example/&lt;to-file&gt;</p>"), std::string::npos)
      << html;
  EXPECT_NE(html.find("href=\"http://wx.vendor.example/\""), std::string::npos);  // the way back
  // What the last argument means depends on the failure: the refused address for Blocked, the
  // proxy for Proxy. The label for a blocked address must therefore not appear for a proxy.
  EXPECT_EQ(web::errorPageHtml(LoadFailure::Proxy, "http://a.example/", {}, "10.0.0.8:3128").find("被阻止的地址"),
            std::string::npos);
}

TEST(ErrorPage, AProxyThatCannotBeReachedIsNamed) {
  const std::string html = web::errorPageHtml(LoadFailure::Proxy, "http://wx.vendor.example/", {}, "10.0.0.8:3128");
  EXPECT_NE(html.find("无法连接到代理服务器"), std::string::npos);
  // The full-width colon belongs to what is searched for. The heading checked above also contains
  // the word for proxy server, so without the colon the checks below that no proxy is named would
  // match the heading.
  EXPECT_NE(html.find("<p class=\"address\">代理服务器：10.0.0.8:3128</p>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"http://wx.vendor.example/\""), std::string::npos);
  // A proxy the desktop set is not known by name, and other failures never name one.
  EXPECT_EQ(web::errorPageHtml(LoadFailure::Proxy, "http://a.example/").find("代理服务器："), std::string::npos);
  // A proxy address passed along with another failure is left out, so a caller may hand it over
  // without looking at the failure first.
  EXPECT_EQ(web::errorPageHtml(LoadFailure::Refused, "http://a.example/", {}, "10.0.0.8:3128").find("代理服务器："),
            std::string::npos);
  // The proxy's address is escaped just as a blocked address is.
  EXPECT_NE(web::errorPageHtml(LoadFailure::Proxy, "http://a.example/", {}, "<b>:1").find("&lt;b&gt;:1"),
            std::string::npos);
}

TEST(LoadFailure, OnlyTlsAndBlockedAddressesWaitForTheUser) {
  for (auto failure : {LoadFailure::NoNetwork, LoadFailure::NameNotResolved, LoadFailure::Refused,
                       LoadFailure::TimedOut, LoadFailure::ServerError, LoadFailure::Other})
    EXPECT_TRUE(web::retriesAutomatically(failure)) << static_cast<int>(failure);
  // Trying again does not change a bad certificate or an address the engine refuses, so these two
  // are left to the user.
  EXPECT_FALSE(web::retriesAutomatically(LoadFailure::Tls));
  EXPECT_FALSE(web::retriesAutomatically(LoadFailure::Blocked));
}

TEST(LoadFailure, EmptyServerErrorIsA5xxWithNoBody) {
  // The largest value stands for a length the server did not state. It must not count as empty,
  // since a body may still follow.
  constexpr guint64 kUnknownLength = G_MAXUINT64;
  struct Case {
    unsigned status;
    guint64 length;
    bool empty;
  };
  // Both conditions are needed: a status from 500 to 599 and a stated length of exactly 0. So 599
  // with 0 is empty, while 600 with 0, 404 with 0 and 500 with 120 are not.
  for (const Case& c :
       {Case{500, 0, true}, Case{503, 0, true}, Case{599, 0, true}, Case{500, 120, false},
        Case{500, kUnknownLength, false}, Case{404, 0, false}, Case{200, 0, false}, Case{600, 0, false}})
    EXPECT_EQ(web::isEmptyServerError(c.status, c.length), c.empty) << c.status << " " << c.length;
}

TEST(ErrorPage, SaysWhatHappenedInChineseAndLinksBackToTheAddress) {
  const std::string address = "http://127.0.0.1:8080/console?a=1&b=2";
  const std::string html = web::errorPageHtml(LoadFailure::Refused, address);
  EXPECT_NE(html.find("服务器拒绝连接"), std::string::npos);
  EXPECT_NE(html.find("重新连接"), std::string::npos);
  // The ampersand between the two parameters must be written as an entity inside the attribute.
  // The browser turns it back, so the link still leads to the original address.
  EXPECT_NE(html.find("href=\"http://127.0.0.1:8080/console?a=1&amp;b=2\""), std::string::npos) << html;
  // Each failure has its own heading.
  std::vector<std::string> headings;
  for (auto failure :
       {LoadFailure::NoNetwork, LoadFailure::NameNotResolved, LoadFailure::Refused, LoadFailure::TimedOut,
        LoadFailure::Tls, LoadFailure::ServerError, LoadFailure::Blocked, LoadFailure::Proxy, LoadFailure::Other}) {
    const std::string page = web::errorPageHtml(failure, address);
    const size_t open = page.find("<h1>"), close = page.find("</h1>");
    // This has to stop the test rather than just report: with a tag missing, the position would be
    // npos and the arithmetic below would wrap around.
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << page;
    // The 4 is the length of "<h1>". With the opening tag at 100 and the closing one at 110, the
    // heading is the 6 bytes from 104.
    const std::string heading = page.substr(open + 4, close - open - 4);
    EXPECT_FALSE(heading.empty());
    // Each heading is looked up among those of the failures before it, so two failures sharing one
    // are reported at the second.
    EXPECT_EQ(std::find(headings.begin(), headings.end(), heading), headings.end()) << heading;
    headings.push_back(heading);
  }
}

TEST(ErrorPage, EscapesTheAddressAndLoadsNothingFromOutside) {
  // The quote and bracket would end the href attribute and its tag, after which the script and the
  // image with its handler would become elements of the page.
  const std::string hostile = "http://a.example/\"><script>alert(1)</script><img src=x onerror=alert(2)>'";
  const std::string html = web::errorPageHtml(LoadFailure::TimedOut, hostile);
  // Finding the escaped form shows that the address is still displayed, not merely dropped.
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
  // No element that loads or runs anything, and no style that fetches.
  for (const char* element :
       {"<script", "<img", "<link", "<iframe", "<object", "<embed", "<video", "<audio", "<source", "<svg"})
    EXPECT_EQ(html.find(element), std::string::npos) << element << " in " << html;
  // A style sheet can fetch too, through url(), which the search for elements above would not
  // notice.
  EXPECT_EQ(html.find("url("), std::string::npos) << html;
  // Colours reach a style sheet: anything but "#rrggbb" is replaced.
  const std::string styled =
      web::errorPageHtml(LoadFailure::Other, "http://a.example/", {"red;}</style><script>", "#102030", "#ABCDEF"});
  // Copied as given, the first colour would close the style element and open a script.
  EXPECT_EQ(styled.find("<script>"), std::string::npos);
  // The two well-formed colours are kept unchanged, capital hex digits included, though the one
  // beside them was replaced.
  EXPECT_NE(styled.find("color:#102030"), std::string::npos);
  EXPECT_NE(styled.find("background:#ABCDEF"), std::string::npos);
}

TEST(ErrorPage, NoReconnectButtonForAddressesOffTheWeb) {
  // The search is for any href, so such a page has no link whatever. The empty address belongs
  // here as well.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "myapp://x", ""}) {
    const std::string html = web::errorPageHtml(LoadFailure::Blocked, address);
    EXPECT_EQ(html.find("href="), std::string::npos) << address;
  }
}

TEST(ReconnectSchedule, BacksOffThenSettlesAtOneMinuteAndStartsAfreshAfterAPage) {
  web::ReconnectSchedule schedule;
  // Each call to next gives the delay and moves one step on, so the order of calls is the schedule
  // itself. The fifth delay is the longest and repeats from then on.
  const std::vector<std::chrono::seconds> expected = {2s, 5s, 10s, 30s, 60s, 60s, 60s};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(schedule.next(), expected[i]) << "attempt " << i;
  // A long outage must neither run past the last delay nor wrap round to the first.
  for (int i = 0; i < 1000; ++i) schedule.next();
  EXPECT_EQ(schedule.next(), 60s);
  schedule.reset();
  // Two calls show that reset takes the whole schedule back to its start, not just the next delay.
  EXPECT_EQ(schedule.next(), 2s);
  EXPECT_EQ(schedule.next(), 5s);
}

TEST(CrashRecovery, MemoryLimitReloadsOnceAMinute) {
  web::CrashRecovery recovery;
  // The time is handed in by the caller, so the test moves through the minute without waiting.
  const auto t0 = web::CrashRecovery::Clock::time_point{} + 100s;
  using Action = web::CrashRecovery::Action;
  EXPECT_EQ(recovery.onMemoryLimit(t0), Action::Reload);
  // Only 59 seconds after the reload, a second kill shows the error page, which keeps a page that
  // always uses too much memory from reloading endlessly.
  EXPECT_EQ(recovery.onMemoryLimit(t0 + 59s), Action::ShowErrorPage);
  EXPECT_EQ(recovery.onMemoryLimit(t0 + 59s + web::CrashRecovery::kMemoryWindow), Action::Reload);
  // A crash in between is counted on its own: it still reloads.
  EXPECT_EQ(recovery.onCrash(t0 + 60s), Action::Reload);
}

}  // namespace
