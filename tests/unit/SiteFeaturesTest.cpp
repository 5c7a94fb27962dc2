// What the site policy lets pages do, the browser keys, and the program's settings file.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/Log.h"
#include "web/SitePolicy.h"
#include "web/keys/Shortcuts.h"
#include "web/notifications/DesktopNotifications.h"
#include "web/notifications/NotificationQuota.h"
#include "web/settings/ClientSettings.h"

namespace {

using web::NavigationVerdict;
using web::NewWindowVerdict;
using web::PageCommand;
using web::PermissionKind;
using web::PermissionVerdict;

web::SitePolicy vendorPolicy() {
  web::SitePolicy policy;
  policy.ownHosts = {"wx.vendor.example", "pay.vendor.example"};
  policy.desktopSchemes = {"http", "https", "mailto", "tel"};
  return policy;
}

TEST(SitePolicy, NewWindows) {
  struct Case {
    const char* address;
    bool gesture;
    NewWindowVerdict verdict;
  };
  const Case cases[] = {
      {"https://wx.vendor.example/print?id=1", true, NewWindowVerdict::OpenInClient},
      {"http://WX.Vendor.Example:8080/export", true, NewWindowVerdict::OpenInClient},
      {"https://pay.vendor.example/", true, NewWindowVerdict::OpenInClient},  // a host the build adds
      {"about:blank", true, NewWindowVerdict::OpenInClient},
      {"", true, NewWindowVerdict::OpenInClient},                          // window.open('')
      {"https://vendor.example/", true, NewWindowVerdict::OpenOnDesktop},  // the parent domain is another site
      {"https://wx.vendor.example.evil.example/", true, NewWindowVerdict::OpenOnDesktop},
      {"https://elsewhere.example/", true, NewWindowVerdict::OpenOnDesktop},
      {"mailto:customer@example.com", true, NewWindowVerdict::OpenOnDesktop},
      {"tel:+864001234567", true, NewWindowVerdict::OpenOnDesktop},
      {"file:///etc/passwd", true, NewWindowVerdict::Refuse},
      {"javascript:alert(1)", true, NewWindowVerdict::Refuse},
      {"about:config", true, NewWindowVerdict::Refuse},
      {"wx.vendor.example", true, NewWindowVerdict::Refuse},  // no scheme
      // Without a user's gesture nothing opens anywhere.
      {"https://wx.vendor.example/popup", false, NewWindowVerdict::Refuse},
      {"about:blank", false, NewWindowVerdict::Refuse},
      {"https://elsewhere.example/", false, NewWindowVerdict::Refuse},
      {"mailto:customer@example.com", false, NewWindowVerdict::Refuse},
  };
  const auto policy = vendorPolicy();
  for (const auto& c : cases)
    EXPECT_EQ(web::decideNewWindow(policy, c.address, c.gesture), c.verdict) << c.address << " gesture " << c.gesture;
}

TEST(SitePolicy, WithoutOwnHostsOnlyTheBlankPageOpensInTheProgram) {
  web::SitePolicy policy;  // the default: no hosts, web schemes only
  EXPECT_EQ(web::decideNewWindow(policy, "https://wx.vendor.example/", true), NewWindowVerdict::OpenOnDesktop);
  EXPECT_EQ(web::decideNewWindow(policy, "mailto:a@b.example", true), NewWindowVerdict::Refuse);
  EXPECT_EQ(web::decideNewWindow(policy, "about:blank", true), NewWindowVerdict::OpenInClient);
}

// Where the page itself may go: the web, its own about: and blob: documents, and the desktop's
// mail and telephone handlers from a click; local files, data: documents, scripts and other
// programs' schemes are stopped.
TEST(SitePolicy, PagesStayOnTheWeb) {
  struct Case {
    const char* address;
    bool gesture;
    NavigationVerdict verdict;
    bool link = false;
  };
  using V = NavigationVerdict;
  const Case cases[] = {
      {"https://elsewhere.example/", true, V::Load},
      {"https://elsewhere.example/", false, V::Load},
      {"HTTPS://a.example/x", false, V::Load},
      {"about:blank", false, V::Load},
      {"blob:http://a.example/1234", false, V::Load},
      {"mailto:customer@example.com", true, V::OpenOnDesktop},
      {"TEL:+864001234567", true, V::OpenOnDesktop},
      {"mailto:customer@example.com", false, V::Block},  // a page cannot start the mailer itself
      {"file:///etc/passwd", true, V::Block},
      {"FILE:///tmp/x.html", false, V::Block},
      {"javascript:alert(1)", false, V::Block},
      {"data:text/html,<b>x</b>", false, V::Block},
      {"data:text/plain,report", true, V::Load, true},  // a link the user clicks: a download the page built
      {"data:text/html,<b>x</b>", true, V::Block},      // a script's, even in a click handler
      {"myapp://x", true, V::Block},
      {"ftp://a.example/", true, V::Block},
      {"", false, V::Block},
      {"/relative", false, V::Block},
  };
  const auto policy = vendorPolicy();
  for (const auto& c : cases)
    EXPECT_EQ(web::decideNavigation(policy, c.address, c.gesture, c.link), c.verdict)
        << c.address << " gesture " << c.gesture << " link " << c.link;
}

// The vendor's window stays on the vendor's site: a link the user follows from it to another site
// goes to the desktop's browser; flows that leave by redirect, form or script load, and so do links
// on a page that is already elsewhere.
TEST(SitePolicy, LinksFromTheSiteToAnotherSiteLeaveForTheDesktop) {
  struct Case {
    const char* address;
    bool gesture, link;
    const char* shown;
    NavigationVerdict verdict;
  };
  using V = NavigationVerdict;
  const char* site = "https://wx.vendor.example/orders";
  const Case cases[] = {
      {"https://elsewhere.example/", true, true, site, V::OpenOnDesktop},
      {"http://wx.vendor.example.evil.example/login", true, true, site, V::OpenOnDesktop},
      {"https://pay.vendor.example/checkout", true, true, site, V::Load},  // another host of the site
      {"https://wx.vendor.example:8443/x", true, true, site, V::Load},     // the same host, any port
      {"https://elsewhere.example/", false, true, site, V::Load},          // a script's click: a flow
      {"https://elsewhere.example/", true, false, site, V::Load},          // a form or a script
      {"https://elsewhere.example/next", true, true, "https://elsewhere.example/", V::Load},
      {"https://elsewhere.example/", true, true, "", V::Load},  // nothing shown yet: the start of a load
      {"mailto:customer@example.com", true, true, site, V::OpenOnDesktop},
      {"file:///etc/passwd", true, true, site, V::Block},
  };
  const auto policy = vendorPolicy();
  for (const auto& c : cases)
    EXPECT_EQ(web::decideNavigation(policy, c.address, c.gesture, c.link, c.shown), c.verdict)
        << c.address << " gesture " << c.gesture << " link " << c.link << " from " << c.shown;
  // A build whose desktop takes no web addresses keeps the page where it is.
  web::SitePolicy closed = vendorPolicy();
  closed.desktopSchemes = {"mailto"};
  EXPECT_EQ(web::decideNavigation(closed, "https://elsewhere.example/", true, true, site), V::Block);
}

TEST(SitePolicy, OnlyTheSitesNotificationsAreGranted) {
  const auto policy = vendorPolicy();
  EXPECT_EQ(web::decidePermission(policy, "https://wx.vendor.example", PermissionKind::Notification),
            PermissionVerdict::Grant);
  EXPECT_EQ(web::decidePermission(policy, "http://pay.vendor.example:8080", PermissionKind::Notification),
            PermissionVerdict::Grant);
  EXPECT_EQ(web::decidePermission(policy, "https://elsewhere.example", PermissionKind::Notification),
            PermissionVerdict::Deny);
  EXPECT_EQ(web::decidePermission(policy, "", PermissionKind::Notification), PermissionVerdict::Deny);
  EXPECT_EQ(web::decidePermission(policy, "https://wx.vendor.example", PermissionKind::Other), PermissionVerdict::Deny);
}

TEST(Origin, IsSchemeHostAndPort) {
  EXPECT_EQ(web::originOf("https://wx.vendor.example/a/b?c#d"), "https://wx.vendor.example");
  EXPECT_EQ(web::originOf("http://127.0.0.1:38941/"), "http://127.0.0.1:38941");
}

TEST(Notifications, TheBodyIsEscapedForServicesThatReadMarkup) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::string> capabilities;
    const char* sent;
  };
  const Case cases[] = {
      {"markup read",
       "<b>Hi</b> & <a href=\"file:///etc\">x</a>",
       {"actions", "body", "body-markup"},
       "&lt;b&gt;Hi&lt;/b&gt; &amp; &lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt;"},
      {"picture of a local file",
       "<img src=\"file:///home/u/.ssh/id\"/>",
       {"body-markup", "body-images"},
       "&lt;img src=&quot;file:///home/u/.ssh/id&quot;/&gt;"},
      {"plain-text service", "<b>Hi</b> & co", {"actions", "body"}, "<b>Hi</b> & co"},
      {"no capabilities", "a < b", {}, "a < b"},
      {"no body", nullptr, {"body-markup"}, ""},
      {"lines stay, what reorders them goes",
       "\u202E第一行\r\n<i>第二行</i>",
       {"body-markup"},
       "第一行\n&lt;i&gt;第二行&lt;/i&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(web::notificationBody(c.body, c.capabilities), c.sent) << c.what;
  // Cut before it is escaped: the page's text is 1,024 characters at most, whatever the markup.
  std::string escaped;
  for (int i = 0; i < 1023; ++i) escaped += "&lt;";
  EXPECT_EQ(web::notificationBody(std::string(5000, '<').c_str(), {"body-markup"}), escaped + "…");
  EXPECT_EQ(web::notificationTitle("<b>\u202E新订单\n来自 客户</b>"), "<b>新订单 来自 客户</b>");
}

// A page's notifications reach the desktop at most five a second; a burst is told once.
TEST(Notifications, APageGetsAFewASecondOntoTheDesktop) {
  using namespace std::chrono_literals;
  using Verdict = web::NotificationQuota::Verdict;
  struct Step {
    std::chrono::milliseconds at;
    Verdict verdict;
  };
  const Step steps[] = {
      {0ms, Verdict::Show},    {1ms, Verdict::Show},    {2ms, Verdict::Show},
      {3ms, Verdict::Show},    {4ms, Verdict::Show},    {5ms, Verdict::DropAndLog},
      {6ms, Verdict::Drop},    {999ms, Verdict::Drop},  {1000ms, Verdict::Show},  // the first is a second old
      {1001ms, Verdict::Show}, {1002ms, Verdict::Show}, {1003ms, Verdict::Show},
      {1004ms, Verdict::Show}, {1005ms, Verdict::Drop},  // the same burst: not told again
      {3000ms, Verdict::Show}, {3001ms, Verdict::Show}, {3002ms, Verdict::Show},
      {3003ms, Verdict::Show}, {3004ms, Verdict::Show}, {3005ms, Verdict::DropAndLog},  // a new burst
  };
  web::NotificationQuota quota;
  const auto start = web::NotificationQuota::Clock::time_point{} + 100s;
  for (const Step& step : steps) EXPECT_EQ(quota.take(start + step.at), step.verdict) << step.at.count() << " ms";
}

TEST(Shortcuts, Keys) {
  struct Case {
    guint keyval;
    guint state;
    PageCommand command;
  };
  constexpr guint ctrl = GDK_CONTROL_MASK, shift = GDK_SHIFT_MASK;
  const Case cases[] = {
      {GDK_KEY_F5, 0, PageCommand::Reload},
      {GDK_KEY_F5, ctrl, PageCommand::ReloadBypassingCache},
      {GDK_KEY_F5, GDK_MOD1_MASK, PageCommand::None},
      {GDK_KEY_r, ctrl, PageCommand::Reload},
      {GDK_KEY_R, ctrl | shift, PageCommand::ReloadBypassingCache},
      {GDK_KEY_R, ctrl | GDK_LOCK_MASK, PageCommand::Reload},  // Caps Lock changes nothing
      {GDK_KEY_r, 0, PageCommand::None},                       // typing an "r"
      {GDK_KEY_p, ctrl, PageCommand::Print},
      {GDK_KEY_p, 0, PageCommand::None},
      {GDK_KEY_plus, ctrl | shift, PageCommand::ZoomIn},
      {GDK_KEY_equal, ctrl, PageCommand::ZoomIn},
      {GDK_KEY_KP_Add, ctrl | GDK_MOD2_MASK, PageCommand::ZoomIn},  // Num Lock on
      {GDK_KEY_minus, ctrl, PageCommand::ZoomOut},
      {GDK_KEY_KP_Subtract, ctrl, PageCommand::ZoomOut},
      {GDK_KEY_0, ctrl, PageCommand::ZoomReset},
      {GDK_KEY_KP_0, ctrl, PageCommand::ZoomReset},
      {GDK_KEY_plus, shift, PageCommand::None},
      {GDK_KEY_equal, ctrl | GDK_MOD1_MASK, PageCommand::None},
      {GDK_KEY_c, ctrl, PageCommand::None},  // copying stays the page's
      {GDK_KEY_F4, 0, PageCommand::None},
      {GDK_KEY_Left, GDK_MOD1_MASK, PageCommand::Back},
      {GDK_KEY_Right, GDK_MOD1_MASK | GDK_MOD2_MASK, PageCommand::Forward},
      {GDK_KEY_Left, 0, PageCommand::None},  // moving the caret or scrolling stays the page's
      {GDK_KEY_Left, ctrl | GDK_MOD1_MASK, PageCommand::None},
      {GDK_KEY_Back, 0, PageCommand::Back},
      {GDK_KEY_BackSpace, 0, PageCommand::None},  // the page's first: text fields delete with it
  };
  for (const auto& c : cases)
    EXPECT_EQ(web::commandForKey(c.keyval, static_cast<GdkModifierType>(c.state)), c.command)
        << gdk_keyval_name(c.keyval) << " state " << c.state;
}

// Backspace goes back only when the page leaves it unused (outside text fields); the mouse's side
// buttons go back and forward.
TEST(Shortcuts, UnusedBackspaceAndSideButtonsGoBackAndForward) {
  EXPECT_EQ(web::commandForUnusedKey(GDK_KEY_BackSpace, GdkModifierType(0)), PageCommand::Back);
  EXPECT_EQ(web::commandForUnusedKey(GDK_KEY_BackSpace, GDK_SHIFT_MASK), PageCommand::Forward);
  EXPECT_EQ(web::commandForUnusedKey(GDK_KEY_BackSpace, GDK_CONTROL_MASK), PageCommand::None);
  EXPECT_EQ(web::commandForUnusedKey(GDK_KEY_Escape, GdkModifierType(0)), PageCommand::None);
  EXPECT_EQ(web::commandForButton(8), PageCommand::Back);
  EXPECT_EQ(web::commandForButton(9), PageCommand::Forward);
  for (guint button : {1u, 2u, 3u}) EXPECT_EQ(web::commandForButton(button), PageCommand::None) << button;
}

TEST(Shortcuts, CtrlWheelZooms) {
  GdkEventScroll event{};
  event.type = GDK_SCROLL;
  struct Case {
    GdkScrollDirection direction;
    double deltaY;
    guint state;
    PageCommand command;
  };
  const Case cases[] = {
      {GDK_SCROLL_UP, 0, GDK_CONTROL_MASK, PageCommand::ZoomIn},
      {GDK_SCROLL_DOWN, 0, GDK_CONTROL_MASK, PageCommand::ZoomOut},
      {GDK_SCROLL_SMOOTH, -1.5, GDK_CONTROL_MASK, PageCommand::ZoomIn},
      {GDK_SCROLL_SMOOTH, 0.5, GDK_CONTROL_MASK | GDK_MOD2_MASK, PageCommand::ZoomOut},
      {GDK_SCROLL_SMOOTH, 0, GDK_CONTROL_MASK, PageCommand::None},  // sideways only
      {GDK_SCROLL_LEFT, 0, GDK_CONTROL_MASK, PageCommand::None},
      {GDK_SCROLL_UP, 0, 0, PageCommand::None},  // the wheel alone scrolls
      {GDK_SCROLL_UP, 0, GDK_CONTROL_MASK | GDK_SHIFT_MASK, PageCommand::None},
  };
  for (const auto& c : cases) {
    event.direction = c.direction;
    event.delta_y = c.deltaY;
    event.state = c.state;
    EXPECT_EQ(web::commandForScroll(event), c.command) << "direction " << c.direction << " delta " << c.deltaY;
  }
}

TEST(Zoom, StepsFromHalfToThreeTimes) {
  // Up from 100 % and back down visit the same steps; the ends hold.
  std::vector<double> up{1.0}, down;
  while (up.back() < web::kMaxZoom) up.push_back(web::zoomStepIn(up.back()));
  EXPECT_EQ(up, (std::vector<double>{1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}));
  EXPECT_EQ(web::zoomStepIn(3.0), 3.0);
  EXPECT_EQ(web::zoomStepOut(1.0), 0.9);
  EXPECT_EQ(web::zoomStepOut(0.5), 0.5);
  EXPECT_EQ(web::zoomStepOut(0.67), 0.5);
  // A level between steps (from another program version) goes to the next step each way.
  EXPECT_EQ(web::zoomStepIn(1.2), 1.25);
  EXPECT_EQ(web::zoomStepOut(1.2), 1.1);
  EXPECT_EQ(web::zoomStepIn(0.1), 0.5);
  EXPECT_EQ(web::zoomStepOut(9.0), 3.0);
}

class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.path().empty());
    file_ = (root_.path() / "program" / "settings.ini").string();
  }
  void write(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  testsupport::TempFolder root_{"shuolan-settings-XXXXXX"};
  std::string file_;
};

// The program's log lines while it lives.
class CapturedLog {
 public:
  CapturedLog() : handler_(g_log_set_handler(platform::logDomain(), G_LOG_LEVEL_MASK, capture, &lines_)) {}
  ~CapturedLog() { g_log_remove_handler(platform::logDomain(), handler_); }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  std::string all() const {
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
  }

 private:
  static void capture(const gchar*, GLogLevelFlags, const gchar* message, gpointer lines) {
    static_cast<std::vector<std::string>*>(lines)->emplace_back(message);
  }
  std::vector<std::string> lines_;
  guint handler_;
};

TEST_F(SettingsFile, MissingFileMeansDefaultsAndIsNotWrittenUntilAChange) {
  web::ClientSettings settings(file_, vendorPolicy());
  EXPECT_EQ(settings.zoom(), 1.0);
  EXPECT_TRUE(settings.notifyingOrigins().empty());
  settings.setZoom(1.0);
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(SettingsFile, ChangesLastAcrossRuns) {
  {
    web::ClientSettings settings(file_, vendorPolicy());  // the folder does not exist yet
    settings.setZoom(1.25);
    settings.allowNotifications("https://wx.vendor.example");
    settings.allowNotifications("https://wx.vendor.example");
    settings.allowNotifications("http://pay.vendor.example:38941");
  }
  web::ClientSettings again(file_, vendorPolicy());
  EXPECT_EQ(again.zoom(), 1.25);
  EXPECT_EQ(again.notifyingOrigins(),
            (std::vector<std::string>{"https://wx.vendor.example", "http://pay.vendor.example:38941"}));
  // Written whole and renamed into place: no temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file_).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"settings.ini"});
}

TEST_F(SettingsFile, ZoomIsKeptInRange) {
  web::ClientSettings settings(file_, vendorPolicy());
  settings.setZoom(7.0);
  EXPECT_EQ(settings.zoom(), web::kMaxZoom);
  settings.setZoom(0.01);
  EXPECT_EQ(settings.zoom(), web::kMinZoom);
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).zoom(), web::kMinZoom);
}

TEST_F(SettingsFile, UnusableContentIsIgnored) {
  const char* contents[] = {
      "\x00\xff not a key file [[[", "[view]\nzoom=large\n", "[view]\nzoom=40\n",
      "[view]\nzoom=0.1\n",          "[view]\nzoom=nan\n",
  };
  for (const char* content : contents) {
    write(std::string(content, content[0] ? std::char_traits<char>::length(content) : 20));
    web::ClientSettings settings(file_, vendorPolicy());
    EXPECT_EQ(settings.zoom(), 1.0) << content;
  }
  // The other values of a file with one bad value still count.
  write("[view]\nzoom=huge\n[notifications]\nallowed=https://wx.vendor.example;\n");
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).notifyingOrigins(),
            std::vector<std::string>{"https://wx.vendor.example"});
}

TEST_F(SettingsFile, OnlyOriginsTheSitePolicyLetsNotifyAreRead) {
  write(
      "[notifications]\nallowed=https://wx.vendor.example;https://evil.example;http://pay.vendor.example:8080;"
      "file:///etc/passwd;https://wx.vendor.example.evil.example;javascript:alert(1);;http://PAY.vendor.example:9\n");
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).notifyingOrigins(),
            (std::vector<std::string>{"https://wx.vendor.example", "http://pay.vendor.example:8080",
                                      "http://PAY.vendor.example:9"}));
  // Under another site's policy the same file allows nothing.
  web::SitePolicy other;
  other.ownHosts = {"other.example"};
  EXPECT_TRUE(web::ClientSettings(file_, other).notifyingOrigins().empty());
}

TEST_F(SettingsFile, AFileLargerThanASettingsFileGrowsIsNotRead) {
  const std::string values = "[view]\nzoom=1.5\n[notifications]\nallowed=https://wx.vendor.example;\n";
  // Filled up with a comment to the limit, and one byte beyond it.
  const std::string upToLimit = values + "#" + std::string(web::kMaxSettingsFileSize - values.size() - 2, 'x') + "\n";
  ASSERT_EQ(upToLimit.size(), web::kMaxSettingsFileSize);
  write(upToLimit);
  web::ClientSettings atLimit(file_, vendorPolicy());
  EXPECT_EQ(atLimit.zoom(), 1.5);
  EXPECT_EQ(atLimit.notifyingOrigins().size(), 1u);
  write(upToLimit + "\n");
  web::ClientSettings beyond(file_, vendorPolicy());
  EXPECT_EQ(beyond.zoom(), 1.0);
  EXPECT_TRUE(beyond.notifyingOrigins().empty());
}

TEST_F(SettingsFile, UnreadableFileIsIgnoredAndAFailedWriteIsNoCrash) {
  std::filesystem::create_directories(file_);  // a folder where the file should be
  web::ClientSettings settings(file_, vendorPolicy());
  EXPECT_EQ(settings.zoom(), 1.0);
  settings.setZoom(1.5);  // cannot be written; the program goes on with the new value
  EXPECT_EQ(settings.zoom(), 1.5);
}

// A FIFO in the file's place would keep an open() waiting for a writer that never comes; a device
// would never end. Neither is read, and neither holds up the start.
TEST_F(SettingsFile, OnlyARegularFileIsRead) {
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path());
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  auto loaded = std::async(std::launch::async, [this] {
    CapturedLog log;
    web::ClientSettings settings(file_, vendorPolicy());
    return std::make_pair(settings.zoom(), log.all());
  });
  ASSERT_EQ(loaded.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "reading a FIFO blocked";
  const auto [zoom, log] = loaded.get();
  EXPECT_EQ(zoom, 1.0);
  EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
  std::filesystem::remove(file_);
  std::filesystem::create_symlink("/dev/zero", file_);
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).zoom(), 1.0);
  // A link to a regular file is the file's content.
  std::filesystem::remove(file_);
  std::ofstream(file_ + ".real") << "[view]\nzoom=1.5\n";
  std::filesystem::create_symlink(file_ + ".real", file_);
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).zoom(), 1.5);
}

// Whatever the file holds, a login in it never reaches the log: not in a value that is named there,
// nor in GLib's own account of a line it cannot read.
TEST_F(SettingsFile, NoLoginFromTheFileReachesTheLog) {
  const char* files[] = {
      "[proxy]\nmode=manual\nhost=proxy.example\nport=3128\nbypass=intra.example;user:Pa55word@host.example;\n",
      "[proxy]\nmode=manual\nhost=user:Pa55word@proxy.example\nport=3128\n",
      "[notifications]\nallowed=https://user:Pa55word@evil.example;\n",
      "[view]\nzoom=Pa55word\n",
      "[view]\nPa55word\n",
      "Pa55word\n[view]\n",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    write(text);
    CapturedLog log;
    web::ClientSettings settings(file_, vendorPolicy());
    EXPECT_NE(log.all(), "") << "the file's fault is not logged";
    EXPECT_EQ(log.all().find("Pa55word"), std::string::npos) << log.all();
  }
  write("[proxy]\nmode=manual\nhost=proxy.example\nport=3128\nbypass=user:Pa55word@host.example\n");
  CapturedLog log;
  web::ClientSettings settings(file_, vendorPolicy());
  EXPECT_NE(log.all().find("\"***@host.example\""), std::string::npos) << "the entry is not named: " << log.all();
}

TEST_F(SettingsFile, TheProxyLastsAcrossRunsBesideTheOtherValues) {
  const auto chosen = web::checkProxy({.mode = web::ProxyMode::Manual,
                                       .kind = web::ProxyKind::Socks5,
                                       .host = "proxy.corp.example",
                                       .port = "1080",
                                       .bypass = "*.intra.example, 10.0.0.0/8"});
  ASSERT_TRUE(chosen.settings);
  {
    web::ClientSettings settings(file_, vendorPolicy());
    EXPECT_EQ(settings.proxy(), web::ProxySettings{});  // the desktop's, until one is chosen
    settings.setZoom(1.5);
    settings.setProxy(*chosen.settings);
  }
  web::ClientSettings again(file_, vendorPolicy());
  EXPECT_EQ(again.proxy(), *chosen.settings);
  EXPECT_EQ(again.zoom(), 1.5);
  // Choosing no proxy keeps the manual one for the dialog, and the file says which is in force.
  web::ProxySettings none = *chosen.settings;
  none.mode = web::ProxyMode::None;
  again.setProxy(none);
  EXPECT_EQ(web::ClientSettings(file_, vendorPolicy()).proxy(), none);
}

TEST_F(SettingsFile, AProxyTheEngineCouldNotTakeIsIgnored) {
  const char* proxies[] = {
      "mode=manual\nhost=proxy.example\nport=0\n",
      "mode=manual\nport=3128\n",
      "mode=manual\nhost=user:secret@proxy.example\nport=3128\n",
      "mode=manual\nhost=proxy.example\nport=3128\nbypass=intra.example;10.0.0.0/99;\n",
      "mode=manual\ntype=socks4\nhost=proxy.example\nport=1080\n",
      "mode=sometimes\nhost=proxy.example\nport=3128\n",
      "host=proxy.example\nport=3128\n",
  };
  for (const char* proxy : proxies) {
    SCOPED_TRACE(proxy);
    write(std::string("[view]\nzoom=2\n[proxy]\n") + proxy);
    web::ClientSettings settings(file_, vendorPolicy());
    EXPECT_EQ(settings.proxy(), web::ProxySettings{});
    EXPECT_EQ(settings.zoom(), 2.0);  // the rest of the file still counts
  }
}

}  // namespace
