#include "WebBrowser.h"

namespace ui {

WebBrowser::WebBrowser(std::string name)
    : Control(std::move(name)), view_(adoptGObject(WEBKIT_WEB_VIEW(webkit_web_view_new()))) {
  host_.set_name(this->name());
  host_.set_visible_window(true);
  gtk_container_add(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
  gtk_widget_show(GTK_WIDGET(view_.get()));
  host_.show();
  g_signal_connect(view_.get(), "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self) -> gboolean {
                     return !static_cast<WebBrowser*>(self)->contextMenuEnabled_;  // true: no menu
                   }),
                   this);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  // The host goes with this control; take the view out first so it is finalised here, by us.
  gtk_container_remove(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
}

void WebBrowser::navigate(const std::string& address) { webkit_web_view_load_uri(view_.get(), address.c_str()); }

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

}  // namespace ui
