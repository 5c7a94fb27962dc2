#pragma once
// A thin band over the page while the window shows a page that is not on the vendor's site (a
// login or payment provider's flow got it there): where the user is, by the page's host, and the
// way home. A foreign page never passes for the vendor's own.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "web/PageColours.h"

namespace web {

class OffSiteBar {
 public:
  OffSiteBar(const PageColours& colours, std::function<void()> goHome);

  Gtk::Widget& widget() { return bar_; }
  // Shows the bar for a page on this host; an empty host (a page of the site) hides it.
  void showFor(const std::string& host);
  // Keeps the bar out of the way (a page shown full screen) without forgetting where the page is.
  void setSuppressed(bool suppressed);

 private:
  void refresh();

  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label where_;
  Gtk::Button home_{"返回首页"};
  std::string host_;
  bool suppressed_ = false;
};

}  // namespace web
