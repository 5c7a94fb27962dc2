#pragma once
// The browser input filter of the main window and the site's windows: right-button presses and
// releases aimed at a window inside the embedded browser are dropped before dispatch, so the page
// sees no right-button input. Events for the browser control's own window, or anywhere else, pass.
// GDK has no event of its own for a context-menu request: the keyboard's (Menu, Shift+F10) comes
// as a key press, which passes; the page receives its DOM contextmenu event, and the browser
// control opens no menu for it.
#include <gdk/gdk.h>

#include <optional>

namespace ui {
class Form;
}
namespace web {
class WebBrowser;
}

namespace windows {

// Gives `window` its application-events component ("ApplicationEvents1"), which filters every
// queued event of the application through filterBrowserInput() for as long as the window exists.
// Without an application object there is no loop to filter, and nothing is placed.
void keepRightButtonFromPage(ui::Form& window, web::WebBrowser& browser);

// The filter for one queued event: sets `handled` for right-button input inside the browser.
void filterBrowserInput(web::WebBrowser& browser, GdkEvent& event, bool& handled);

enum class InputKind { RightButtonDown, RightButtonUp, Other };

InputKind inputKind(const GdkEvent& event);

// The filter's verdict for an event: nullopt leaves the loop's "handled" flag as it was (target
// outside the browser); otherwise the flag's new value.
std::optional<bool> filterVerdict(bool targetInsideBrowser, InputKind kind);

// True when `target` is a child, grandchild, ... of `ancestor`; false for `ancestor` itself.
template <class Window, class ParentOf>
bool isDescendant(Window target, Window ancestor, ParentOf parentOf) {
  if (!target || !ancestor) return false;
  for (Window w = parentOf(target); w; w = parentOf(w))
    if (w == ancestor) return true;
  return false;
}

bool isDescendant(GdkWindow* target, GdkWindow* ancestor);

}  // namespace windows
