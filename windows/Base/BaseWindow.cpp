#include "windows/Base/BaseWindow.h"

#include "windows/Base/KeptInventory.h"

namespace windows {

ui::FormSettings BaseWindow::defaults() {
  ui::FormSettings s;
  s.clientWidth = 592;
  s.clientHeight = 466;
  s.color = ui::clBtnFace;
  return s;
}

BaseWindow::BaseWindow(std::string name, const ui::FormSettings& settings, const Product& product)
    : ui::Form(std::move(name), settings), product_(product) {
  // Every window's component table starts with the base window's kept components.
  placeBaseInventory(*this, product.pictures.glyphs);
}

}  // namespace windows
