#pragma once
// Which addresses a page may navigate to inside the browser. Pages stay on the web (http, https);
// a redirect or a script that sends the browser to a local file, a data: document or another
// program's scheme is stopped before the engine loads it.
#include <string_view>

namespace web {

enum class NavigationVerdict { Allow, Block };

// about: (about:blank, about:srcdoc) and blob: (documents the page made itself) stay allowed:
// frames of web pages use them.
NavigationVerdict decideNavigation(std::string_view address);

}  // namespace web
