#pragma once
// What the windows show of the product and where they send the user: its names and texts, its
// pictures, its addresses and the web profile of its main window. The program's entry fills it in
// from the build's settings; the windows only read it.
#include <string>
#include <vector>

#include "web/EngineIdentity.h"

namespace windows {

// Resource paths of the product's pictures in the program's bundle.
struct Pictures {
  std::string icon;        // 32 x 32 PNG: task bar and title bars
  std::string logo;        // JPEG at the left of the header band
  std::string background;  // JPEG watermark of the main window's page area
  std::string glyphs;      // PNG strip of the base window's command glyphs, 16 x 16 each
};

struct Product {
  std::string title;         // application title and header band
  std::string version;       // the program's version, shown in 关于
  std::string caption;       // caption of the skinned title bars
  std::string supportPhone;  // after "电话：" in the header band
  std::string siteHost;      // the web-site caption, opened in the default browser
  std::string startUrl;      // the main window's start page
  // Where the module holding the main window may be, relative to the program's directory; the
  // first that exists is loaded (installed layout, then build tree).
  std::vector<std::string> mainWindowModules;
  Pictures pictures;
  web::EngineIdentity web;

  std::string phoneCaption() const { return "电话：" + supportPhone; }
};

}  // namespace windows
