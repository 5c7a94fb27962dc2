#pragma once
// The header band both windows share: a white band along the top with the vendor's logo at its
// left and the product title. Each window adds its own contact caption.
#include "Form.h"
#include "Panel.h"

namespace windows {

ui::Panel& addHeaderBand(ui::Form& form, ui::Rect bounds, int tabOrder);

}  // namespace windows
