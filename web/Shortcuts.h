#pragma once
// The browser keys every page gets in the program, as in a web browser: F5 and Ctrl+R reload,
// Ctrl+F5 and Ctrl+Shift+R reload past the cache, Ctrl+P prints, Ctrl+plus (=, keypad +), Ctrl+minus
// and Ctrl+0 zoom, as does Ctrl with the mouse wheel. The zoom is the program's, kept in its settings.
#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

namespace web {

class ClientSettings;

enum class PageCommand { None, Reload, ReloadBypassingCache, Print, ZoomIn, ZoomOut, ZoomReset };

PageCommand commandForKey(guint keyval, GdkModifierType state);
// Ctrl with the wheel zooms; the wheel alone scrolls the page.
PageCommand commandForScroll(const GdkEventScroll& event);

// Carries out a command on the view; zoom changes are stored in `settings` (when given).
void runPageCommand(WebKitWebView* view, PageCommand command, ClientSettings* settings);

// Connects the keys and the wheel of the view; `settings` must outlive the view's handlers.
void installShortcuts(WebKitWebView* view, ClientSettings* settings);
void removeShortcuts(WebKitWebView* view);

}  // namespace web
