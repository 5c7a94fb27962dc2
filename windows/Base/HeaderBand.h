#pragma once
// The header band both windows share: a white band along the top with the vendor's logo at its
// left and the product title. Each window adds its own contact caption.
#include "ui/Panel.h"
#include "windows/Base/BaseWindow.h"

namespace windows {

ui::Panel& addHeaderBand(BaseWindow& form, ui::Rect bounds, int tabOrder);

}  // namespace windows
