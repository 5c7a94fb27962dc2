/*
 * Turns a colour word into red, green and blue bytes, using a fixed palette for system colours.
 */
#include "ui/Colors.h"

namespace ui {

Rgb toRgb(TColor color) {
  if ((color & 0xFF000000) == clSystemColor) {
    switch (color) {
      case clWindow:
        return {255, 255, 255};
      case clWindowText:
        return {0, 0, 0};
      case clBtnFace:
        return {240, 240, 240};
      case clInactiveCaption:
        return {191, 205, 219};
      default:
        return {0, 0, 0};
    }
  }
  // Red is the low byte: clTeal, 0x808000, gives {0, 128, 128}.
  return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
          static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

}  // namespace ui
