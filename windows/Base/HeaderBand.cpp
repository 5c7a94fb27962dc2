/*
 * Builds the band as a top-aligned panel and places logo and title in the panel's own layout, so
 * their coordinates count from the band: in one 79 high, the logo at 1 and 77 high leaves one
 * pixel below.
 */
#include "windows/Base/HeaderBand.h"

#include "ui/Label.h"
#include "ui/Picture.h"

namespace windows {

ui::Panel& addHeaderBand(BaseWindow& form, ui::Rect bounds, int tabOrder) {
  const Product& product = form.product();
  auto& band =
      form.place<ui::Panel>(form.client(), bounds, ui::Align::Top, tabOrder, "Panel1", bounds, ui::clWindow, 1);
  form.place<ui::Picture>(band.layout(), {1, 1, 105, 77}, ui::Align::Left, -1, "Image2", product.pictures.logo);
  form.place<ui::Label>(band.layout(), {112, 24, 264, 33}, ui::Align::None, -1, "Label1", product.title,
                        ui::FontSpec{.family = "MS Sans Serif", .pixels = 32, .bold = true, .color = ui::clBlue},
                        ui::Justify::Center);
  return band;
}

}  // namespace windows
