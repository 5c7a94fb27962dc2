#pragma once
// A strip along the bottom of the page while downloads run: one line for each (its name, how far
// it is, or what came so far when the size is unknown, and "取消", which stops it and removes its
// partial file), at most kLines of them and a line for the rest. A window shows the downloads of
// its own page, or all of them.
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>
#include <sigc++/connection.h>
#include <webkit2/webkit2.h>

#include <array>

#include "ui/Component.h"
#include "web/PageColours.h"
#include "web/downloads/DownloadSaver.h"

namespace web {

class DownloadsBar : public ui::Component {
 public:
  static constexpr std::size_t kLines = 3;

  // `only`: the page whose downloads are shown; null for every download.
  DownloadsBar(DownloadSaver& downloads, const PageColours& colours, const WebKitWebView* only = nullptr);
  ~DownloadsBar() override;

  Gtk::Widget& widget() { return bar_; }

 private:
  struct Line {
    Gtk::Box box{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::Label name;
    Gtk::ProgressBar progress;
    Gtk::Label howFar;
    Gtk::Button cancel{"取消"};
    unsigned long id = 0;
  };
  void onProgress();
  void refresh();

  DownloadSaver& downloads_;
  const WebKitWebView* only_;
  Gtk::Box bar_{Gtk::ORIENTATION_VERTICAL, 2};
  std::array<Line, kLines> lines_;
  Gtk::Label more_;
  std::size_t shown_ = 0;  // downloads shown at the last refresh
  sigc::connection progress_, later_;
};

}  // namespace web
