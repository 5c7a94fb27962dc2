#include "WebBrowser.h"

namespace ui {

WebBrowser::WebBrowser(std::string name)
    : Control(std::move(name)), view_(adoptGObject(WEBKIT_WEB_VIEW(webkit_web_view_new()))) {
  host_.set_name(this->name());
  host_.set_visible_window(true);
  gtk_container_add(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
  gtk_widget_show(GTK_WIDGET(view_.get()));
  host_.show();
}

WebBrowser::~WebBrowser() {
  // The host goes with this control; take the view out first so it is finalised here, by us.
  gtk_container_remove(GTK_CONTAINER(host_.gobj()), GTK_WIDGET(view_.get()));
}

void WebBrowser::navigate(const std::string& address) { webkit_web_view_load_uri(view_.get(), address.c_str()); }

std::string WebBrowser::address() const {
  const char* uri = webkit_web_view_get_uri(view_.get());
  return uri ? uri : "";
}

}  // namespace ui
