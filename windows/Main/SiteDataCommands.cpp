#include "windows/Main/SiteDataCommands.h"

#include "ui/MessageBox.h"
#include "web/WebBrowser.h"
#include "web/WebEngine.h"
#include "web/downloads/DownloadNotices.h"
#include "windows/Main/ProxyDialog.h"

namespace windows {
namespace {

// As the exit question asks.
constexpr unsigned kQuestion = ui::MB_YESNO | ui::MB_ICONINFORMATION;

}  // namespace

SiteDataCommands::SiteDataCommands(skin::SkinFrame& frame, Gtk::Window& window, web::WebBrowser& browser,
                                   web::WebEngine& engine, std::string startUrl, std::function<void()> closeSiteWindows)
    : ui::Component("SiteDataCommands"),
      window_(window),
      browser_(browser),
      engine_(engine),
      startUrl_(std::move(startUrl)),
      closeSiteWindows_(std::move(closeSiteWindows)),
      data_(engine),
      proxyApplied_(g_cancellable_new()) {
  frame.addMenuCommand("清除缓存(_E)…", [this] { clearCaches(); });
  frame.addMenuCommand("退出登录(_L)…", [this] { logOut(); });
  frame.addMenuCommand("代理设置(_P)…", [this] { chooseProxy(); });
}

SiteDataCommands::~SiteDataCommands() {
  g_cancellable_cancel(proxyApplied_.get());
}

void SiteDataCommands::clearCaches() {
  if (ui::messageBox(&window_, "确实要清除缓存吗？", "提示", kQuestion,
                     "网站保存在本机的缓存会被删除，页面随后重新载入，没有提交的输入会丢失。登录状态保留。") !=
      ui::IDYES)
    return;
  data_.clearCaches([this] { browser_.reload(); });
}

void SiteDataCommands::logOut() {
  // The running downloads belong to the old session and end with it, as the question says.
  std::string detail = "所有网站的登录信息（Cookie）和保存在本机的网站数据都会被删除，页面回到起始页。";
  if (const std::string downloads = web::runningDownloadsNote(engine_.downloads().running(), "退出登录");
      !downloads.empty())
    detail += "\n" + downloads;
  if (ui::messageBox(&window_, "确实要退出登录吗？", "提示", kQuestion, detail) != ui::IDYES) return;
  for (const auto& download : engine_.downloads().running()) engine_.downloads().cancel(download.id);
  // The site's windows share the page's process, which ends with the old session.
  closeSiteWindows_();
  data_.endSession(browser_, [this] { browser_.navigate(startUrl_); });
}

void SiteDataCommands::chooseProxy() {
  const web::ProxySettings current = engine_.settings().proxy();
  const std::optional<web::ProxySettings> chosen = ProxyDialog(window_, current).ask();
  if (!chosen || *chosen == current) return;
  // The page comes again the new way as soon as the engine takes it (or says that the proxy cannot
  // be reached).
  engine_.setProxy(*chosen, proxyApplied_.get(), [this] { browser_.reload(); });
}

}  // namespace windows
