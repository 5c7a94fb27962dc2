#pragma once
// The browser keys every page gets in the program, as in a web browser: F5 and Ctrl+R reload,
// Ctrl+F5 and Ctrl+Shift+R reload past the cache, Ctrl+P prints, Ctrl+plus (=, keypad +), Ctrl+minus
// and Ctrl+0 zoom, as does Ctrl with the mouse wheel; Alt+Left and Alt+Right, the mouse's back and
// forward buttons, and Backspace (Shift+Backspace) where the page does not take it go back (forward).
// The zoom is the program's, kept in its settings.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace web {

class ClientSettings;

enum class PageCommand { None, Reload, ReloadBypassingCache, Print, ZoomIn, ZoomOut, ZoomReset, Back, Forward };

PageCommand commandForKey(guint keyval, GdkModifierType state);
// A key the page had and did not use (outside text fields, no handler of its own).
PageCommand commandForUnusedKey(guint keyval, GdkModifierType state);
// The mouse's back and forward buttons (8 and 9).
PageCommand commandForButton(guint button);
// Ctrl with the wheel zooms; the wheel alone scrolls the page.
PageCommand commandForScroll(const GdkEventScroll& event);

// Carries out a command on the view; zoom changes are stored in `settings` (when given).
void runPageCommand(WebKitWebView* view, PageCommand command, ClientSettings* settings);

// Connects the keys, the buttons and the wheel of the view, and the keys the page leaves unused that
// reach `host` (an ancestor of the view); `settings` must outlive the view's handlers.
void installShortcuts(WebKitWebView* view, GtkWidget* host, ClientSettings* settings);
void removeShortcuts(WebKitWebView* view, GtkWidget* host);

}  // namespace web
