// What the web-site caption opens, and the hand-over to the desktop's default browser.
#include <glib/gstdio.h>
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "skin/UrlLabel.h"

namespace {

struct AddressCase {
  const char* target;
  std::optional<std::string> address;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << "target \"" << c.target << "\"";
}

class SiteAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(SiteAddress, IsTheTrimmedWebAddress) {
  EXPECT_EQ(skin::siteAddress(GetParam().target), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Cases, SiteAddress,
                         testing::Values(AddressCase{"www.a.example", "http://www.a.example"},
                                         AddressCase{"  host  ", "http://host"},
                                         AddressCase{"site.test.example", "http://site.test.example"},
                                         AddressCase{"", std::nullopt}, AddressCase{"   ", std::nullopt},
                                         AddressCase{"https://x.example/", "https://x.example/"},
                                         AddressCase{"http://x.example/a?b=c", "http://x.example/a?b=c"},
                                         AddressCase{"HTTP://X", "HTTP://X"}, AddressCase{" Https://x ", "Https://x"}));

// A private desktop whose default handler for web addresses (and for every scheme the opener must
// refuse) only records what it is given.
class DefaultBrowser : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.emplace("shuolan-opener-XXXXXX");
    ASSERT_FALSE(folder_->path().empty());
    root_ = folder_->text();
    const std::string apps = root_ + "/data/applications", config = root_ + "/config";
    g_mkdir_with_parents(apps.c_str(), 0700);
    g_mkdir_with_parents(config.c_str(), 0700);
    log_ = root_ + "/opened";
    const std::string handler = root_ + "/handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_ << "'\n";
    g_chmod(handler.c_str(), 0700);
    const char* schemes =
        "x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/file;x-scheme-handler/javascript;"
        "x-scheme-handler/custom;text/plain;";
    std::ofstream(apps + "/recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << handler << " %u\nMimeType=" << schemes << "\n";
    std::ofstream mimeapps(config + "/mimeapps.list");
    mimeapps << "[Default Applications]\n";
    for (const char* type : {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/file",
                             "x-scheme-handler/javascript", "x-scheme-handler/custom", "text/plain"})
      mimeapps << type << "=recorder.desktop\n";
    mimeapps.close();
    // GIO reads these when it first looks for an application, which no earlier test does.
    Glib::setenv("XDG_DATA_HOME", root_ + "/data");
    Glib::setenv("XDG_DATA_DIRS", root_ + "/data");
    Glib::setenv("XDG_CONFIG_HOME", config);
    Glib::setenv("XDG_CONFIG_DIRS", config);
  }

  static void TearDownTestSuite() { folder_.reset(); }
  void SetUp() override { g_remove(log_.c_str()); }

  // The addresses the recorder was given, once `count` of them have arrived (or after 10 s).
  static std::string opened(std::size_t count) {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
      std::ifstream in(log_);
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

  // The suite's desktop: GIO reads it once, so every test of the suite shares it.
  static inline std::optional<testsupport::TempFolder> folder_;
  static inline std::string root_, log_;
};

TEST_F(DefaultBrowser, RefusesAddressesThatAreNotWebAddresses) {
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "custom:open-me", "FILE:///tmp",
                              "www.a.example", "", " http://leading.space.example/"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(platform::openInDefaultBrowser(address));
  }
  // A web address launched afterwards is the only thing the recorder ever sees: had any of the
  // refused ones been launched, it would have arrived first.
  ASSERT_TRUE(platform::openInDefaultBrowser("http://site.test.example/after"));
  EXPECT_EQ(opened(1), "http://site.test.example/after\n");
}

TEST_F(DefaultBrowser, HandsWebAddressesToTheDefaultHandlerUnchanged) {
  ASSERT_TRUE(platform::openInDefaultBrowser("https://x.example/a?b=c&d=e"));
  ASSERT_TRUE(platform::openInDefaultBrowser("HTTP://site.test.example"));
  const std::string text = opened(2);
  EXPECT_NE(text.find("https://x.example/a?b=c&d=e\n"), std::string::npos) << text;
  EXPECT_NE(text.find("HTTP://site.test.example\n"), std::string::npos) << text;
}

}  // namespace
