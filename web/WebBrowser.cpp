#include "web/WebBrowser.h"

#include "platform/Desktop.h"
#include "platform/Log.h"
#include "web/Notifications.h"
#include "web/Shortcuts.h"
#include "web/WebEngine.h"

namespace web {
namespace {

WebKitWebView* newView(const WebEngine* engine) {
  return WEBKIT_WEB_VIEW(engine ? webkit_web_view_new_with_context(engine->context()) : webkit_web_view_new());
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer enabled) {
  return !*static_cast<bool*>(enabled);  // true: no menu
}

}  // namespace

WebBrowser::WebBrowser(std::string name, const WebEngine* engine)
    : WebBrowser(std::move(name), newView(engine), engine, engine ? engine->profile().site : SitePolicy{}) {
  if (engine) engine->configure(view_.get());
}

WebBrowser::WebBrowser(std::string name, WebBrowser& opener)
    // A related view takes its opener's context and settings.
    : WebBrowser(std::move(name), WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener.view())), opener.engine_,
                 opener.policy_) {
  // Its own pages' windows open as the opener's do. (openExternally stays this browser's own: the
  // opener may close first.)
  openWindow = opener.openWindow;
}

WebBrowser::WebBrowser(std::string name, WebKitWebView* view, const WebEngine* engine, SitePolicy policy)
    : ui::Control(std::move(name)), view_(platform::adoptGObject(view)), engine_(engine), policy_(std::move(policy)) {
  openExternally = [this](const std::string& address) {
    return platform::openOnDesktop(address, policy_.desktopSchemes);
  };
  installShortcuts(view_.get(), engine ? &engine->settings() : nullptr);
  host_.set_name(this->name());
  host_.set_visible_window(true);
  gtk_container_add(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
  gtk_widget_show(GTK_WIDGET(view_.get()));
  host_.show();
  g_signal_connect(view_.get(), "context-menu", G_CALLBACK(onContextMenu), &contextMenuEnabled_);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(onPermissionRequest), this);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
  if (engine) engine->notifications().follow(view_.get());
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), &contextMenuEnabled_);
  removeShortcuts(view_.get());
  // The host goes with this control; take the view out first so it is finalised here, by us.
  gtk_container_remove(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
}

void WebBrowser::navigate(const std::string& address) {
  lastAddress_ = address;
  webkit_web_view_load_uri(view_.get(), address.c_str());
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

gboolean WebBrowser::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
    return static_cast<WebBrowser*>(self)->followLink(decision);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  // Links with a target window (target=_blank) arrive here; those the program opens itself go on
  // to "create" as window.open() does.
  auto* browser = static_cast<WebBrowser*>(self);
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

gboolean WebBrowser::followLink(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  switch (decideNavigation(policy_, address, webkit_navigation_action_is_user_gesture(action))) {
    case NavigationVerdict::Load:
      return FALSE;
    case NavigationVerdict::OpenOnDesktop:
      openExternally(address);
      break;
    case NavigationVerdict::Refuse:
      platform::logWarning("the page tried to open \"%s\" by itself: refused", address.c_str());
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

NewWindowVerdict WebBrowser::verdictFor(WebKitNavigationAction* action) const {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return decideNewWindow(policy_, uri ? uri : "", webkit_navigation_action_is_user_gesture(action));
}

WebBrowser* WebBrowser::openNewWindow(WebKitNavigationAction* action) {
  // What becomes of the address is the site policy's decision.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  switch (verdictFor(action)) {
    case NewWindowVerdict::OpenInClient:
      if (openWindow) return openWindow(*this);
      break;
    case NewWindowVerdict::OpenOnDesktop:
      openExternally(address);
      return nullptr;
    case NewWindowVerdict::Refuse:
      break;
  }
  platform::logWarning("the page asked for a new window with \"%s\": refused", address.c_str());
  return nullptr;
}

void WebBrowser::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
  auto* browser = static_cast<WebBrowser*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string address = uri && *uri ? uri : browser->lastAddress_;
  if (browser->recovery_.onCrash(CrashRecovery::Clock::now()) == CrashRecovery::Action::Reload) {
    webkit_web_view_load_uri(view, address.c_str());
    return;
  }
  webkit_web_view_load_alternate_html(view, crashPageHtml(address).c_str(), address.c_str(), nullptr);
}

}  // namespace web
