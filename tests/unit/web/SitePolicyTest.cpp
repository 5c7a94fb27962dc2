// Address parsing and which addresses are the vendor's own (the policy's decisions are tested with
// the site's features).
#include <gtest/gtest.h>

#include <string>

#include "platform/Uri.h"
#include "web/SitePolicy.h"

namespace {

// Runs tables of addresses through three questions: what scheme and host an address has, whether
// that host makes it one of the policy's own sites, and which host the user is shown for it. The
// answers get stricter or richer from test to test: case is ignored first, then the whole host
// must match an own host, then a port is shown and an address without a host of its own takes that
// of its maker. Rows are traced, so a failure names its address.
TEST(Uri, SchemeAndHostIgnoreCaseAndNeedAnAddress) {
  struct Case {
    const char* address;
    const char* scheme;
    const char* host;
    bool web;
  } const cases[] = {
      {"https://Wx.Example.COM:8443/a?b", "https", "wx.example.com", true},
      {"HTTP://x.example", "http", "x.example", true},
      {"mailto:someone@x.example", "mailto", "", false},
      {"about:blank", "about", "", false},
      {"file:///etc/passwd", "file", "", false},
      {"javascript:alert(1)", "javascript", "", false},
      {"x.example/no-scheme", "", "", false},
      {"", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(platform::uriScheme(c.address), c.scheme);
    EXPECT_EQ(platform::uriHost(c.address), c.host);
    EXPECT_EQ(platform::isWebAddress(c.address), c.web);
  }
}

// The host must equal an entry of ownHosts as a whole, so neither a longer name that begins with
// an own host nor a subdomain of one counts. The port and the choice of http or https make no
// difference, but ftp fails even on an own host.
TEST(SitePolicy, OwnSiteIsAWebAddressOnAnOwnHost) {
  web::SitePolicy policy;
  policy.ownHosts = {"wx.example.com", "pay.example.com"};
  struct Case {
    const char* address;
    bool own;
  } const cases[] = {
      {"https://wx.example.com/", true},
      {"http://WX.example.com:8080/x", true},
      {"https://pay.example.com/p", true},
      {"https://evil.example.org/", false},
      {"https://wx.example.com.evil.org/", false},
      {"https://sub.wx.example.com/", false},
      {"ftp://wx.example.com/", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(policy.isOwnSite(c.address), c.own);
  }
}

TEST(SitePolicy, TheBandNamesTheSiteAnAddressBarWould) {
  web::SitePolicy policy;
  policy.ownHosts = {"wx.example.com"};
  const std::string own = "https://wx.example.com";
  const std::string foreign = "http://login.evil.example:8080";
  struct Case {
    std::string address;
    std::string madeBy;
    bool own;
    const char* host;
  } const cases[] = {
      {own + "/orders?id=1", "", true, "wx.example.com"},
      {"HTTPS://WX.Example.com:8443/x", "", true, "wx.example.com:8443"},
      {foreign + "/login", "", false, "login.evil.example:8080"},
      {"https://wx.example.com.evil.example/", own, false, "wx.example.com.evil.example"},
      {"http://[::1]:9/", "", false, "[::1]:9"},
      // Addresses the page made itself are where their maker is.
      {"blob:" + foreign + "/0d6f3c1e", own, false, "login.evil.example:8080"},
      {"blob:" + own + "/0d6f3c1e", foreign, true, "wx.example.com"},
      {"blob:null/0d6f3c1e", foreign, false, "login.evil.example:8080"},
      {"about:blank", foreign, false, "login.evil.example:8080"},
      {"about:blank", own, true, "wx.example.com"},
      {"about:srcdoc", foreign, false, "login.evil.example:8080"},
      {"data:text/html,<h1>x</h1>", own, true, "wx.example.com"},
      {"", foreign, false, "login.evil.example:8080"},  // a new window, before its first page
      // Nothing to name: an opaque maker, one not known, an address the parser refuses, other schemes.
      {"data:text/html,<h1>x</h1>", "null", false, "unknown"},
      {"about:blank", "", false, "unknown"},
      {foreign + "/%zz", "", false, "unknown"},
      {own + "/%zz", "", false, "unknown"},
      {"http:///no-host", own, false, "unknown"},
      {"file:///etc/passwd", own, false, "unknown"},
      {"myapp://wx.example.com/", own, false, "unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address + " made by " + c.madeBy);
    // A web address speaks for itself and its maker is ignored, which is why a foreign page opened
    // by an own one stays foreign. The maker decides only for blob:null, about:, data: and empty
    // addresses.
    const web::ShownSite site = web::shownSite(policy, c.address, c.madeBy);
    EXPECT_EQ(site.own, c.own);
    EXPECT_EQ(site.host, c.host);
  }
}

}  // namespace
