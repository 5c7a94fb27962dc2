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

 private:
  Gtk::EventBox host_;
  GObjectPtr<WebKitWebView> view_;
};

}  // namespace ui
