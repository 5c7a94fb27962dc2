#include "windows/Main/BrowserInputFilter.h"

#include "ui/Application.h"
#include "ui/ApplicationEvents.h"
#include "ui/Form.h"
#include "web/WebBrowser.h"

namespace windows {

void keepRightButtonFromPage(ui::Form& window, web::WebBrowser& browser) {
  if (!ui::Application::current()) return;
  window.own<ui::ApplicationEvents>("ApplicationEvents1", [&browser](GdkEvent* event, bool& handled) {
    filterBrowserInput(browser, *event, handled);
  });
}

void filterBrowserInput(web::WebBrowser& browser, GdkEvent& event, bool& handled) {
  // Until the browser's window exists no window can lie inside it; asking for it earlier would
  // realise a hidden window before its first size is known.
  if (!browser.widget().get_realized()) return;
  if (auto verdict = filterVerdict(isDescendant(event.any.window, browser.nativeWindow()), inputKind(event)))
    handled = *verdict;
}

InputKind inputKind(const GdkEvent& event) {
  switch (event.type) {
    // Double and triple presses are presses too: the page must not see the right button at all.
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
      return event.button.button == GDK_BUTTON_SECONDARY ? InputKind::RightButtonDown : InputKind::Other;
    case GDK_BUTTON_RELEASE:
      return event.button.button == GDK_BUTTON_SECONDARY ? InputKind::RightButtonUp : InputKind::Other;
    default:
      return InputKind::Other;
  }
}

std::optional<bool> filterVerdict(bool targetInsideBrowser, InputKind kind) {
  if (!targetInsideBrowser) return std::nullopt;
  return kind != InputKind::Other;
}

bool isDescendant(GdkWindow* target, GdkWindow* ancestor) {
  return isDescendant(target, ancestor, gdk_window_get_parent);
}

}  // namespace windows
