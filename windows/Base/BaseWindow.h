#pragma once
// The base window every window of the program derives from: its font, its default settings and
// the kept inventory of components it carries (see KeptInventory.h).
#include "ui/Fonts.h"
#include "ui/Form.h"
#include "windows/Base/Product.h"

namespace windows {

class BaseWindow : public ui::Form {
 public:
  // The window font every control uses unless it names its own.
  static ui::FontSpec font() { return {.family = "MS Sans Serif", .pixels = 12}; }
  // The base window's own settings; a derived window starts from these and overrides some.
  static ui::FormSettings defaults();

  const Product& product() const { return product_; }

 protected:
  BaseWindow(std::string name, const ui::FormSettings& settings, const Product& product);

 private:
  const Product& product_;
};

}  // namespace windows
