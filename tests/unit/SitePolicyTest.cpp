// Address parsing and which addresses are the vendor's own (the policy's decisions are tested with
// the site's features).
#include <gtest/gtest.h>

#include <string>

#include "platform/Uri.h"
#include "web/SitePolicy.h"

namespace {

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
    // The rows share three expectations, so the trace is what tells which address failed.
    SCOPED_TRACE(c.address);
    EXPECT_EQ(platform::uriScheme(c.address), c.scheme);
    EXPECT_EQ(platform::uriHost(c.address), c.host);
    EXPECT_EQ(platform::isWebAddress(c.address), c.web);
  }
}

// A host has to equal an entry of ownHosts as a whole: neither "wx.example.com.evil.org" nor
// "sub.wx.example.com" counts. Case and port don't matter, and ftp is refused even on an own host.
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

}  // namespace
