#include "HeaderBand.h"

#include "Label.h"
#include "Picture.h"
#include "Resources.h"
#include "Texts.h"

namespace windows {

ui::Panel& addHeaderBand(ui::Form& form, ui::Rect bounds, int tabOrder) {
  auto& band =
      form.place<ui::Panel>(form.client(), bounds, ui::Align::Top, tabOrder, "Panel1", bounds, ui::clWindow, 1);
  form.place<ui::Picture>(band.layout(), {1, 1, 105, 77}, ui::Align::Left, -1, "Image2",
                          std::string(ui::resources::kLogo));
  form.place<ui::Label>(band.layout(), {112, 24, 264, 33}, ui::Align::None, -1, "Label1", texts::kApplicationTitle,
                        ui::FontSpec{"MS Sans Serif", 32, true, false, false, ui::clBlue}, ui::Justify::Center);
  return band;
}

}  // namespace windows
