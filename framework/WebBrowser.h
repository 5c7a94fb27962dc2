#pragma once
// The embedded web browser: a WebKit view inside a host widget with a window of its own, so that
// "the browser control's window" and "a window inside the page" are distinct.
#include "Control.h"
#include "GObjectPtr.h"

#include <gtkmm/eventbox.h>
#include <webkit2/webkit2.h>

#include <string>

namespace ui {

class WebBrowser : public Control {
 public:
  explicit WebBrowser(std::string name);
  ~WebBrowser() override;
  Gtk::Widget& widget() override { return host_; }
  WebKitWebView* view() const { return view_.get(); }

  // Starts loading the address and returns at once; the page loads on its own.
  void navigate(const std::string& address);
  std::string address() const;

  // The control's own window, which holds the page's windows. Made on first request.
  GdkWindow* nativeWindow();
  // Whether the engine may show its context menu (by mouse or keyboard) over the page.
  void setContextMenuEnabled(bool enabled) { contextMenuEnabled_ = enabled; }

 private:
  Gtk::EventBox host_;
  GObjectPtr<WebKitWebView> view_;
  bool contextMenuEnabled_ = true;
};

}  // namespace ui
