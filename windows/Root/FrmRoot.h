#pragma once
// The base window every window of the program derives from: its font, its default settings and
// the non-visual components each window inherits (theme manager, the document commands' action
// list and glyphs, popup menus, report, data set and export filters).
#include "ui/Actions.h"
#include "ui/Fonts.h"
#include "ui/Form.h"
#include "windows/Root/Product.h"

namespace windows {

class TfrmRoot : public ui::Form {
 public:
  // The window font every control uses unless it names its own.
  static ui::FontSpec font() { return {"MS Sans Serif", 12}; }
  // The base window's own settings; a derived window starts from these and overrides some.
  static ui::FormSettings defaults();

  const Product& product() const { return product_; }

 protected:
  TfrmRoot(std::string name, const ui::FormSettings& settings, const Product& product);

 private:
  const Product& product_;
};

}  // namespace windows
