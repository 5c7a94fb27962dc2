#pragma once
// Who the web engine works for: the program's name, which names its data and cache folders (so
// differently branded builds never share a login), and the policy for the pages of its site.
#include <string>
#include <vector>

#include "web/PageColours.h"
#include "web/SitePolicy.h"

namespace web {

struct EngineIdentity {
  std::string programName;
  // What the desktop shows as the sender of the pages' notifications.
  std::string displayName;
  SitePolicy site;
  // Colours of the browser's own error page.
  PageColours pageColours;
  // Where the module the web process loads may be (web/extension; the first that holds it counts):
  // without it a page's dialogs are titled with the page's own origin, whichever frame asks.
  std::vector<std::string> extensionFolders;
  // The languages pages are told the user reads (navigator.language, Accept-Language), as BCP 47
  // tags, first choice first; none: WebKit's own, from the locale.
  std::vector<std::string> pageLanguages;
};

}  // namespace web
