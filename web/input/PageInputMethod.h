#pragma once
// The page's input method: the desktop's (GTK's module for fcitx, ibus, XIM, ...), as WebKit's own
// context gives it, with two differences.
// - The input method's client window is the nearest native window around the view (the window
//   itself), never the view's own GDK window. XIM asks for its client window's X id, which makes
//   a native X window of the view's window (gdk_x11_window_get_xid), and GTK 3 does not paint a
//   WebKit view inside one: the page stood still once a field took the focus. The cursor's place
//   is given in that window's coordinates, so the candidates still come below the field.
// - The program can end a composition without its text landing anywhere (CompositionGuard): before
//   a reload, Back or Forward, and when another page starts loading.
#include <webkit2/webkit2.h>

namespace web {

// Gives the view the program's input method context (once, before it is realised).
void installPageInputMethod(WebKitWebView* view);
// Whether the page shows an open composition.
bool isComposing(WebKitWebView* view);
// Ends the page's composition; what the input method commits for it never reaches a page.
void discardComposition(WebKitWebView* view);

}  // namespace web
