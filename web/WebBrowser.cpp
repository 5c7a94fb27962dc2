#include "web/WebBrowser.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>

#include "platform/Desktop.h"
#include "platform/GLibPtr.h"
#include "platform/Log.h"
#include "platform/Uri.h"
#include "web/WebEngine.h"
#include "web/input/PageInputMethod.h"
#include "web/keys/Shortcuts.h"
#include "web/notifications/DesktopNotifications.h"

namespace web {
namespace {

WebKitWebView* newView(const WebEngine* engine) {
  return WEBKIT_WEB_VIEW(engine ? webkit_web_view_new_with_context(engine->context()) : webkit_web_view_new());
}

// Scripts of the program's own run in a world of their own, which the page's scripts cannot reach.
constexpr const char* kProgramWorld = "shuolan";

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer enabled) {
  return !*static_cast<bool*>(enabled);  // true: no menu
}

}  // namespace

WebBrowser::WebBrowser(std::string name, const WebEngine* engine)
    : WebBrowser(std::move(name), newView(engine), engine, engine ? engine->identity().site : SitePolicy{}) {
  if (engine) engine->configure(view_.get());
}

WebBrowser::WebBrowser(std::string name, WebBrowser& opener)
    // A related view takes its opener's context and settings.
    : WebBrowser(std::move(name), WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener.view())), opener.engine_,
                 opener.policy_) {
  // Its own pages' windows open as the opener's do. (openExternally stays this browser's own: the
  // opener may close first.)
  openWindow = opener.openWindow;
  // It shares its opener's web process, which must outlive this window.
  endsWebProcess_ = false;
  refusals_.shareRefusedWith(opener.refusals_);
  homeAddress_ = opener.homeAddress_;
  // Until it shows a page of its own, its blank page is its opener's making.
  pageOrigin_ = opener.pageOrigin_;
}

WebBrowser::WebBrowser(std::string name, WebKitWebView* view, const WebEngine* engine, SitePolicy policy)
    : ui::Control(std::move(name)), view_(platform::adoptGObject(view)), engine_(engine), policy_(std::move(policy)) {
  openExternally = [this](const std::string& address) {
    return platform::openOnDesktop(address, policy_.desktopSchemes);
  };
  installPageInputMethod(view_.get());
  installShortcuts(view_.get(), GTK_WIDGET(host_.gobj()), engine ? &engine->settings() : nullptr);
  control_.set_name(this->name());
  control_.set_visible_window(true);  // stacked above the watermark beneath it
  host_.set_visible_window(true);
  // The page in a window of its own, host_; the notice of a page that does not answer and the find
  // bar lie above that window, outside it; the band over a page off the site above them all.
  gtk_container_add(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
  area_.add(host_);
  column_.pack_end(area_, Gtk::PACK_EXPAND_WIDGET);
  control_.add(column_);
  gtk_widget_show(GTK_WIDGET(view_.get()));
  column_.show();
  host_.show();
  area_.show();
  control_.show();
  const PageColours colours = engine ? engine->identity().pageColours : PageColours{};
  LoadFailureHandler::FindProxy findProxy;
  if (engine)
    findProxy = [engine](const std::string& address, GCancellable* cancellable, auto found) {
      engine->findProxyFor(address, cancellable, std::move(found));
    };
  errorPage_ = std::make_unique<LoadFailureHandler>(view_.get(), colours, std::move(findProxy));
  responsiveness_ = std::make_unique<ResponsivenessWatch>(view_.get(), area_, colours, [this] { restartPage(); });
  findBar_ = std::make_unique<FindBar>(view_.get(), area_, colours);
  scriptDialogs_ = std::make_unique<ScriptDialogs>(
      view_.get(), [this](bool showing) { responsiveness_->setDialogShowing(showing); });
  g_signal_connect(view_.get(), "context-menu", G_CALLBACK(onContextMenu), &contextMenuEnabled_);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  g_signal_connect(view_.get(), "ready-to-show", G_CALLBACK(onPageReadyToShow), this);
  g_signal_connect(view_.get(), "close", G_CALLBACK(onPageClose), this);
  g_signal_connect(view_.get(), "notify::title", G_CALLBACK(onPageTitle), this);
  g_signal_connect(view_.get(), "button-press-event", G_CALLBACK(onUserInput), this);
  g_signal_connect(view_.get(), "key-press-event", G_CALLBACK(onUserInput), this);
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(view_.get(), "notify::uri", G_CALLBACK(onAddressChanged), this);
  g_signal_connect(view_.get(), "enter-fullscreen", G_CALLBACK(onEnterFullScreen), this);
  g_signal_connect(view_.get(), "leave-fullscreen", G_CALLBACK(onLeaveFullScreen), this);
  if (engine) engine->notifications().follow(view_.get());
  DownloadSaver::follow(view_.get(), mayStartDownload_);
}

WebBrowser::~WebBrowser() {
  DownloadSaver::unfollow(view_.get());
  reloadAfterEnd_.disconnect();
  if (originQuestion_) g_cancellable_cancel(originQuestion_.get());
  findBar_.reset();
  scriptDialogs_.reset();
  responsiveness_.reset();
  errorPage_.reset();
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), &contextMenuEnabled_);
  removeShortcuts(view_.get(), GTK_WIDGET(host_.gobj()));
  // Whatever the page is doing, its process ends now rather than when it notices we are gone.
  if (endsWebProcess_) webkit_web_view_terminate_web_process(view_.get());
  // The host goes with this control; take the view out first so it is finalised here, by us.
  gtk_container_remove(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
}

void WebBrowser::navigate(const std::string& address) {
  lastAddress_ = address;
  if (homeAddress_.empty()) homeAddress_ = address;
  webkit_web_view_load_uri(view_.get(), address.c_str());
}

void WebBrowser::showWhereOffSite() {
  if (offSiteBar_) return;
  const PageColours colours = engine_ ? engine_->identity().pageColours : PageColours{};
  offSiteBar_ = std::make_unique<OffSiteBar>(colours, [this] { navigate(homeAddress_); });
  column_.pack_start(offSiteBar_->widget(), Gtk::PACK_SHRINK);
  followShownPage();  // a window a page opened is marked from its first frame
}

void WebBrowser::addBandBelowPage(Gtk::Widget& band) {
  // Packed from the end before the page area, so below it.
  column_.pack_end(band, Gtk::PACK_SHRINK);
  column_.reorder_child(band, 0);
}

void WebBrowser::reload() {
  webkit_web_view_reload(view_.get());
}

void WebBrowser::restartPage(const std::string& then) {
  platform::logWarning("the page's web process is ended on the user's request");
  // The user stays where they were; only a view that never showed a page starts at home.
  const std::string shown = address();
  const std::string page = !then.empty() ? then : shown.empty() ? homeAddress_ : shown;
  // WebKit reports the end (as on request, not a crash) before it returns; the page follows here.
  endingWebProcess_ = true;
  webkit_web_view_terminate_web_process(view_.get());
  endingWebProcess_ = false;
  navigate(page);
}

std::string WebBrowser::address() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri ? uri : "";
}

GdkWindow* WebBrowser::nativeWindow() {
  if (!host_.get_realized()) gtk_widget_realize(GTK_WIDGET(host_.gobj()));
  // A GDK window of its own, not an X window: GTK 3 does not paint a WebKit view inside a native
  // child window (the page area stays black), and GDK routes every event to its GDK window alike.
  return gtk_widget_get_window(GTK_WIDGET(host_.gobj()));
}

void WebBrowser::onPageReadyToShow(WebKitWebView* view, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  if (!browser->onReadyToShow) return;
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  browser->onReadyToShow(std::max(asked.width, 0), std::max(asked.height, 0));
}

void WebBrowser::onPageClose(WebKitWebView*, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  if (browser->onCloseRequest) browser->onCloseRequest();
}

void WebBrowser::onPageTitle(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  const char* title = webkit_web_view_get_title(view);
  if (browser->onTitleChanged) browser->onTitleChanged(title ? title : "");
}

gboolean WebBrowser::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  browser->followDownloadPermission(decision, type);  // sees every decision, decides none
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return browser->guardNavigation(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    WebKitURIResponse* response =
        webkit_response_policy_decision_get_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    const char* answered = webkit_uri_response_get_uri(response);
    browser->refusals_.answered(answered ? answered : "");
    return browser->catchEmptyServerError(decision) || downloadWhatCannotBeShown(decision);
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  // Links with a target window (target=_blank) arrive here; those the program opens itself go on
  // to "create" as window.open() does.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (browser->openWindow && browser->verdictFor(action) == NewWindowVerdict::OpenInClient) return FALSE;
  browser->openNewWindow(action);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebBrowser::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  // window.open() and the links above arrive here; a view is made only for the program's windows.
  WebBrowser* opened = static_cast<WebBrowser*>(self)->openNewWindow(action);
  return opened ? GTK_WIDGET(opened->view()) : nullptr;
}

gboolean WebBrowser::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string origin = originOf(uri ? uri : "");
  const PermissionKind kind =
      WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) ? PermissionKind::Notification : PermissionKind::Other;
  if (decidePermission(browser->policy_, origin, kind) == PermissionVerdict::Grant) {
    webkit_permission_request_allow(request);
    if (browser->engine_ && kind == PermissionKind::Notification)
      browser->engine_->settings().allowNotifications(origin);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

NewWindowVerdict WebBrowser::verdictFor(WebKitNavigationAction* action) const {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool gesture = webkit_navigation_action_is_user_gesture(action) && windowQuota_.available();
  return decideNewWindow(policy_, uri ? uri : "", gesture);
}

WebBrowser* WebBrowser::openNewWindow(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return openNewWindow(uri ? uri : "", webkit_navigation_action_is_user_gesture(action));
}

WebBrowser* WebBrowser::openNewWindow(const std::string& address, bool userGesture) {
  // What becomes of the address is the site policy's decision; a user's action opens one window.
  switch (decideNewWindow(policy_, address, userGesture && windowQuota_.available())) {
    case NewWindowVerdict::OpenInClient:
      if (!openWindow) break;
      windowQuota_.spend();
      return openWindow(*this);
    case NewWindowVerdict::OpenOnDesktop:
      windowQuota_.spend();
      openExternally(address);
      return nullptr;
    case NewWindowVerdict::Refuse:
      break;
  }
  if (userGesture && !windowQuota_.available()) {
    if (windowQuota_.firstRefusal())
      platform::logWarning("the page asked for more than one new window from one action: only the first opened");
    return nullptr;
  }
  platform::logWarning("the page asked for a new window with \"%s\": refused", address.c_str());
  return nullptr;
}

bool WebBrowser::openLinkInNewWindow(WebKitNavigationAction* action, const std::string& address) {
  const bool middleButton = webkit_navigation_action_get_mouse_button(action) == 2;
  const bool ctrl = (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK) != 0;
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      !(middleButton || ctrl))
    return false;
  WebBrowser* opened = openNewWindow(address, webkit_navigation_action_is_user_gesture(action));
  if (opened) {
    opened->navigate(address);
    // Not made by the engine's create, so the engine never says it is ready to show.
    if (opened->onReadyToShow) opened->onReadyToShow(0, 0);
  }
  return true;
}

gboolean WebBrowser::onUserInput(GtkWidget*, GdkEvent* event, gpointer self) {
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_KEY_PRESS) {
    auto* browser = static_cast<WebBrowser*>(self);
    browser->windowQuota_.onUserAction();
    browser->downloadQuota_.onUserAction();
  }
  return FALSE;
}

bool WebBrowser::mayStartDownload() {
  if (downloadQuota_.available()) {
    downloadQuota_.spend();
    return true;
  }
  if (downloadQuota_.firstRefusal())
    platform::logWarning("the page started a download without a user's action just before: refused");
  return false;
}

void WebBrowser::followDownloadPermission(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (webkit_navigation_action_is_redirect(action)) {
      if (!downloadNavigation_.empty()) downloadNavigation_ = uri ? uri : "";
    } else if (webkit_navigation_action_is_user_gesture(action) && downloadQuota_.available()) {
      downloadNavigation_ = uri ? uri : "";
    }
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE && !downloadNavigation_.empty()) {
    const char* uri = webkit_uri_request_get_uri(
        webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision)));
    if (uri && downloadNavigation_ == uri) {
      downloadQuota_.renew();
      downloadNavigation_.clear();
    }
  }
}

void WebBrowser::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  if (event == WEBKIT_LOAD_STARTED) {
    browser->provisional_ = true;
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    browser->provisional_ = false;
    browser->followShownPage();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    // A load that failed before it showed anything leaves the page that was shown.
    browser->provisional_ = false;
    if (browser->address() != browser->shownAddress_) browser->followShownPage();
  }
}

void WebBrowser::onAddressChanged(WebKitWebView*, GParamSpec*, gpointer self) {
  // history.pushState and fragments move the page's address without a load; an address that
  // changes because a load starts names a page that is not shown yet.
  auto* browser = static_cast<WebBrowser*>(self);
  if (!browser->provisional_ && browser->address() != browser->shownAddress_) browser->followShownPage();
}

void WebBrowser::followShownPage() {
  if (originQuestion_) g_cancellable_cancel(originQuestion_.get());
  originQuestion_.reset();
  shownAddress_ = address();
  const std::string scheme = platform::uriScheme(shownAddress_);
  if (platform::isWebAddress(shownAddress_))
    pageOrigin_ = originOf(shownAddress_);
  else if (scheme == "data")
    pageOrigin_ = "null";  // the engine gives data: documents an origin of their own, which names no one
  else if (!shownAddress_.empty())
    askPageOrigin();
  showSite(shownAddress_);
}

void WebBrowser::showSite(const std::string& address) {
  // A view that shows nothing yet and that no page made has nothing to say.
  shownSite_ =
      address.empty() && pageOrigin_.empty() ? ShownSite{true, {}} : web::shownSite(policy_, address, pageOrigin_);
  if (offSiteBar_) offSiteBar_->showFor(shownSite_.own ? "" : shownSite_.host);
}

void WebBrowser::askPageOrigin() {
  originQuestion_ = platform::adoptGObject(g_cancellable_new());
  // The engine's word, which the page's scripts cannot fake.
  webkit_web_view_evaluate_javascript(view_.get(), "window.origin", -1, kProgramWorld, nullptr, originQuestion_.get(),
                                      onPageOrigin, this);
}

void WebBrowser::onPageOrigin(GObject* view, GAsyncResult* result, gpointer self) {
  platform::GErrorHolder error;
  const platform::GObjectPtr<JSCValue> value =
      platform::adoptGObject(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the browser may be gone
  auto* browser = static_cast<WebBrowser*>(self);
  browser->originQuestion_.reset();
  if (!value || !jsc_value_is_string(value.get())) {
    platform::logWarning("the engine did not say whose page \"%s:\" is: taken as no one's",
                         platform::uriScheme(browser->shownAddress_).c_str());
    browser->pageOrigin_ = "null";
  } else {
    const platform::GCharPtr origin(jsc_value_to_string(value.get()));
    const std::string answer = origin ? origin.get() : "null";
    // A blank page that a page led itself to has an origin of no one, so nothing can write into it:
    // it stays where the page that made it was. (A data: page has content of its maker's choosing,
    // which is why it is never anyone's.)
    const bool blank = platform::uriScheme(browser->shownAddress_) == "about";
    if (!(blank && answer == "null")) browser->pageOrigin_ = answer;
  }
  browser->showSite(browser->shownAddress_);
}

gboolean WebBrowser::onEnterFullScreen(WebKitWebView*, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  if (!browser->shownSite_.own) {
    // The whole screen would be the other site's, with nothing saying whose it is.
    platform::logWarning("a page of %s asked for full screen: refused", browser->shownSite_.host.c_str());
    // The window stays as it is; the engine has already given the element the page's whole area,
    // which the page gives back now, as if the user had pressed Escape.
    webkit_web_view_evaluate_javascript(browser->view(), "document.exitFullscreen()", -1, kProgramWorld, nullptr,
                                        nullptr, nullptr, nullptr);
    return TRUE;
  }
  browser->setFullScreen(true);
  return FALSE;  // the engine makes the window full screen
}

gboolean WebBrowser::onLeaveFullScreen(WebKitWebView*, gpointer self) {
  static_cast<WebBrowser*>(self)->setFullScreen(false);
  return FALSE;
}

void WebBrowser::setFullScreen(bool fullScreen) {
  if (offSiteBar_) offSiteBar_->setSuppressed(fullScreen);
  if (onFullScreen) onFullScreen(fullScreen);
}

bool WebBrowser::guardNavigation(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  if (openLinkInNewWindow(action, address)) {
    webkit_policy_decision_ignore(decision);
    return true;
  }
  if (refusals_.isRefused(address)) {
    // It led where the engine ends the page's process: stopped before the engine sees it again.
    webkit_policy_decision_ignore(decision);
    platform::logWarning("the page was sent again to an address of %s that led to a local file: stopped",
                         originOf(address).c_str());
    return true;
  }
  const bool linkClicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  const NavigationVerdict verdict = decideNavigation(policy_, address, webkit_navigation_action_is_user_gesture(action),
                                                     linkClicked, this->address());
  if (verdict == NavigationVerdict::Load) {
    // Only web addresses are redirected; the engine answers the others itself, and a move within
    // the page shown (a fragment) gets no answer at all.
    const bool samePage =
        NavigationRefusals::withoutFragment(address) == NavigationRefusals::withoutFragment(this->address());
    if (platform::isWebAddress(address) && !samePage) refusals_.decided(address, NavigationRefusals::Clock::now());
    return false;
  }
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenOnDesktop) {
    openExternally(address);  // a mail or telephone link, another site: the page stays where it is
    return true;
  }
  // Stopped before the engine loads it: local files, data: documents and other programs' schemes
  // never replace the page. Only the scheme is logged; the rest may be long or private.
  const std::string scheme = platform::uriScheme(address);
  platform::logWarning("the page was sent to a \"%s:\" address: stopped", scheme.c_str());
  // A redirect of the page being loaded leaves no page to stay on: the error page leads back to
  // the last page shown. (Frames inside a page that is still loading count as that page.)
  if (webkit_navigation_action_is_redirect(action) && webkit_web_view_is_loading(view_.get())) {
    const std::string back = errorPage_->lastPage().empty() ? lastAddress_ : errorPage_->lastPage();
    errorPage_->show(LoadFailure::Blocked, back);
  }
  return true;
}

bool WebBrowser::catchEmptyServerError(WebKitPolicyDecision* decision) {
  auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(responseDecision) ||
      !isEmptyServerError(webkit_uri_response_get_status_code(response),
                          webkit_uri_response_get_content_length(response)))
    return false;
  // A blank page would hide the failure: the error page takes its place.
  const char* uri = webkit_uri_response_get_uri(response);
  platform::logWarning("\"%s\" answered %u with no page", uri, webkit_uri_response_get_status_code(response));
  webkit_policy_decision_ignore(decision);
  errorPage_->show(LoadFailure::ServerError, uri ? uri : lastAddress_);
  return true;
}

bool WebBrowser::downloadWhatCannotBeShown(WebKitPolicyDecision* decision) {
  // The engine would drop a response it cannot show (application/octet-stream without an
  // attachment header, an inline file of a type it has no viewer for) without a word; as in a web
  // browser it is a download, which asks the user where to save it. "No content" answers hold none.
  auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(responseDecision)) return false;
  const guint status =
      webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(responseDecision));
  if (status == SOUP_STATUS_NO_CONTENT || status == SOUP_STATUS_RESET_CONTENT) return false;
  webkit_policy_decision_download(decision);
  return true;
}

void WebBrowser::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = uri && *uri ? uri : browser->lastAddress_;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    // Ended on this browser's own request (restartPage): its page is on its way already.
    if (browser->endingWebProcess_) return;
    // Ended by another window of the same process (its own 重新加载): not a crash, the page just
    // comes back. From the main loop, so that a window that is closing as well loads nothing.
    platform::logWarning("the page's web process was ended for another window: loading the page again");
    browser->reloadAfterEnd_.disconnect();
    browser->reloadAfterEnd_ = Glib::signal_idle().connect([browser, address] {
      browser->navigate(address);
      return false;
    });
    return;
  }
  const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  // A page that was on its way died with the process; the next load says what is shown.
  const bool wasLoading = std::exchange(browser->provisional_, false);
  if (reason == WEBKIT_WEB_PROCESS_CRASHED) {
    if (const auto refused = browser->refusals_.takeRefused(NavigationRefusals::Clock::now())) {
      browser->recoverFromRefusal(*refused, address, wasLoading);
      return;
    }
  }
  platform::logWarning("the page's web process %s", memory ? "used too much memory and was ended" : "died");
  const auto now = CrashRecovery::Clock::now();
  const auto action = memory ? browser->recovery_.onMemoryLimit(now) : browser->recovery_.onCrash(now);
  if (action == CrashRecovery::Action::Reload) {
    webkit_web_view_load_uri(view, address.c_str());
    return;
  }
  webkit_web_view_load_alternate_html(view, crashPageHtml(address).c_str(), address.c_str(), nullptr);
}

void WebBrowser::recoverFromRefusal(const std::string& refused, const std::string& address, bool mainFrame) {
  platform::logWarning(
      "the engine ended the page's web process after an address of %s led to a local file: not a crash; the address "
      "is refused from now on",
      originOf(refused).c_str());
  // The page the user was on is the way back; the refused address is named.
  const std::string back = errorPage_->lastPage().empty() ? address : errorPage_->lastPage();
  if (!mainFrame && recovery_.onRefusedNavigation(CrashRecovery::Clock::now()) == CrashRecovery::Action::Reload) {
    // A frame of the page led there: the page comes back without it.
    webkit_web_view_load_uri(view_.get(), address.c_str());
    return;
  }
  errorPage_->show(LoadFailure::Blocked, back, back, refused);
}

}  // namespace web
