#pragma once
// The embedded web browser: a WebKit view inside a host widget with a window of its own, so that
// "the browser control's window" and "a window inside the page" are distinct. New windows and
// permission requests are decided by the engine's site policy; the page comes back when its web
// process dies.
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/GObjectPtr.h"
#include "ui/Control.h"
#include "web/SitePolicy.h"
#include "web/dialogs/ScriptDialogs.h"
#include "web/failures/CrashRecovery.h"
#include "web/failures/LoadFailureHandler.h"
#include "web/failures/NavigationRefusals.h"
#include "web/failures/ResponsivenessWatch.h"
#include "web/find/FindBar.h"
#include "web/navigation/OffSiteBar.h"
#include "web/navigation/WindowQuota.h"

namespace web {

class WebEngine;

class WebBrowser : public ui::Control {
 public:
  // How long after the user's action on the page a download the page starts may ask where to save it.
  static constexpr std::chrono::seconds kDownloadAfterAction{5};

  // Without an engine the view uses WebKit's default context (no stored data, no sandbox) and the
  // default site policy.
  explicit WebBrowser(std::string name, const WebEngine* engine = nullptr);
  // A browser for a window the opener's page asked for: a related view (same engine, same web
  // process) so that window.opener, postMessage and window.close() work as in a web browser.
  WebBrowser(std::string name, WebBrowser& opener);
  ~WebBrowser() override;
  Gtk::Widget& widget() override { return control_; }
  WebKitWebView* view() const { return view_.get(); }

  // Starts loading the address and returns at once; the page loads on its own. The first address
  // is the home page.
  void navigate(const std::string& address);
  // Loads the page again (the failed address under the error page).
  void reload();
  // Ends the page's web process at once and loads the page it showed in a new one (the home page
  // when it showed none), or `page` where one is given. Whatever the old page had running or in
  // flight goes with its process; its pagehide and unload handlers do not run.
  void restartPage(const std::string& page = {});
  std::string address() const;

  // The page's own window inside the control, which holds the page's windows and nothing else (the
  // find bar and the notice lie outside it). Made on first request.
  GdkWindow* nativeWindow();
  // The find bar over the page (Ctrl+F in the windows).
  FindBar& findBar() { return *findBar_; }
  // Whether the engine may show its context menu (by mouse or keyboard) over the page.
  void setContextMenuEnabled(bool enabled) { contextMenuEnabled_ = enabled; }
  // From now on a band over the page says so whenever the page is not on the vendor's site, with
  // the way back to the home page.
  void showWhereOffSite();
  // A band of the window's own along the page's bottom edge (the running downloads); it stays the
  // caller's and must go before this browser.
  void addBandBelowPage(Gtk::Widget& band);
  // Where the page shown is: what the band says, what full screen is granted to.
  const ShownSite& shownSite() const { return shownSite_; }

  // Hands addresses that the page wants in a new window to the desktop; replaceable for tests.
  std::function<bool(const std::string&)> openExternally;
  // Makes a window of the program for a page of the vendor's site and returns its browser (made
  // with the opener constructor), or nullptr; without it such pages are refused.
  std::function<WebBrowser*(WebBrowser& opener)> openWindow;
  // What the page asks of the window around it: to be shown at the size window.open asked for
  // (0 where it named none), to close (window.close()), and its title, whenever it changes.
  std::function<void(int width, int height)> onReadyToShow;
  std::function<void()> onCloseRequest;
  std::function<void(const std::string& title)> onTitleChanged;
  // The page asks to fill the screen (element.requestFullscreen()) or gives it back (exitFullscreen,
  // Escape): the window hides or shows its own bands around the page. The engine makes the window
  // itself full screen.
  std::function<void(bool fullScreen)> onFullScreen;

 private:
  WebBrowser(std::string name, WebKitWebView* view, const WebEngine* engine, SitePolicy policy);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  // Mail and telephone links followed in the page go to the desktop; the rest loads.
  NewWindowVerdict verdictFor(WebKitNavigationAction* action) const;
  // The browser of the program's window that takes the page, or nullptr when it stays out.
  WebBrowser* openNewWindow(WebKitNavigationAction* action);
  WebBrowser* openNewWindow(const std::string& address, bool userGesture);
  // A link the user asked for in a new window (middle button, Ctrl+click): the rules of a link
  // with a target window, whatever its target.
  bool openLinkInNewWindow(WebKitNavigationAction* action, const std::string& address);
  static gboolean onUserInput(GtkWidget*, GdkEvent* event, gpointer self);
  // A download the page starts asks where to save it only just after the user's action on the page,
  // one per action.
  bool mayStartDownload();
  // A navigation the user started just now keeps the user's permission for a download until its
  // answer comes, however long the server takes to make the file.
  void followDownloadPermission(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onAddressChanged(WebKitWebView*, GParamSpec*, gpointer self);
  // The band follows the page that is shown (committed, or moved within its document by script),
  // never the one still loading. Pages that are not web pages are where their document's origin
  // is, which the engine is asked for; until it answers (and for a blank page of no one's), where
  // the page that made them was.
  void followShownPage();
  void showSite(const std::string& address);
  void askPageOrigin();
  static void onPageOrigin(GObject* view, GAsyncResult* result, gpointer self);
  // The engine ended the process for a navigation it refused: the page comes back, or the error
  // page names what was refused.
  void recoverFromRefusal(const std::string& refused, const std::string& address, bool mainFrame);
  static gboolean onEnterFullScreen(WebKitWebView*, gpointer self);
  static gboolean onLeaveFullScreen(WebKitWebView*, gpointer self);
  void setFullScreen(bool fullScreen);
  static void onPageReadyToShow(WebKitWebView* view, gpointer self);
  static void onPageClose(WebKitWebView*, gpointer self);
  static void onPageTitle(WebKitWebView* view, GParamSpec*, gpointer self);
  static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  bool guardNavigation(WebKitPolicyDecision* decision);
  bool catchEmptyServerError(WebKitPolicyDecision* decision);
  static bool downloadWhatCannotBeShown(WebKitPolicyDecision* decision);

  // The control's window holds the page's window (host_, with the page) and, over it, the notice of
  // a page that does not answer and the find bar.
  Gtk::EventBox control_;
  Gtk::Overlay area_;
  Gtk::EventBox host_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};  // the band over a page off the site, then the page area
  platform::GObjectPtr<WebKitWebView> view_;
  const WebEngine* engine_;
  SitePolicy policy_;
  bool contextMenuEnabled_ = true;
  bool endsWebProcess_ = true;     // false for a window that shares its opener's web process
  bool endingWebProcess_ = false;  // while restartPage ends the process itself
  sigc::connection reloadAfterEnd_;
  CrashRecovery recovery_;
  std::string lastAddress_;
  std::string homeAddress_;
  std::unique_ptr<LoadFailureHandler> errorPage_;
  std::unique_ptr<ResponsivenessWatch> responsiveness_;
  std::unique_ptr<ScriptDialogs> scriptDialogs_;
  std::unique_ptr<FindBar> findBar_;
  std::unique_ptr<OffSiteBar> offSiteBar_;
  WindowQuota windowQuota_;
  ActionQuota downloadQuota_{kDownloadAfterAction};
  const std::function<bool()> mayStartDownload_{[this] { return mayStartDownload(); }};
  std::string downloadNavigation_;  // what such a navigation is loading
  ShownSite shownSite_{true, {}};   // nothing shown yet
  std::string shownAddress_;
  // The origin of the page's document ("http://host:port", "null"); for a window the page opened,
  // its opener's until it shows a page of its own.
  std::string pageOrigin_;
  platform::GObjectPtr<GCancellable> originQuestion_;
  bool provisional_ = false;  // a new main page is on its way; the old one is still shown
  NavigationRefusals refusals_;
};

}  // namespace web
