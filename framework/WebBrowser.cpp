#include "WebBrowser.h"

#include <cstdio>

#include "UrlLabel.h"
#include "WebEngine.h"

namespace ui {
namespace {

WebKitWebView* newView(const WebEngine* engine) {
  return WEBKIT_WEB_VIEW(engine ? webkit_web_view_new_with_context(engine->context()) : webkit_web_view_new());
}

gboolean denyPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Notifications, location, camera, microphone, ...: a marketing console needs none of them.
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer enabled) {
  return !*static_cast<bool*>(enabled);  // true: no menu
}

}  // namespace

WebBrowser::WebBrowser(std::string name, const WebEngine* engine)
    : Control(std::move(name)), openExternally(openInDefaultBrowser), view_(adoptGObject(newView(engine))) {
  if (engine) engine->configure(view_.get());
  host_.set_name(this->name());
  host_.set_visible_window(true);
  gtk_container_add(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
  gtk_widget_show(GTK_WIDGET(view_.get()));
  host_.show();
  g_signal_connect(view_.get(), "context-menu", G_CALLBACK(onContextMenu), &contextMenuEnabled_);
  g_signal_connect(view_.get(), "permission-request", G_CALLBACK(denyPermission), nullptr);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_.get(), "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), &contextMenuEnabled_);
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
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  // Links with a target window (target=_blank) arrive here.
  static_cast<WebBrowser*>(self)->openNewWindow(
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebBrowser::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  // window.open() arrives here; no view is ever made for it.
  static_cast<WebBrowser*>(self)->openNewWindow(action);
  return nullptr;
}

void WebBrowser::openNewWindow(WebKitNavigationAction* action) {
  // The page stays where it is; a web address it wants in a new window, asked for by the user,
  // opens in the default browser. Other schemes are never handed to the desktop.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = uri ? uri : "";
  const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
  if (web && webkit_navigation_action_is_user_gesture(action))
    openExternally(address);
  else
    std::fprintf(stderr, "shuolan: the page asked for a new window with \"%s\": refused\n", address.c_str());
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

}  // namespace ui
