#include "windows/Main/BrowserInputFilter.h"

namespace windows {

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
