#pragma once
// Colours as the original platform stores them: 0x00BBGGRR (red in the low byte), or a named system
// colour (high byte 0xFF, low byte the system colour index).

#include <cstdint>

namespace ui {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clTeal = 0x808000;

inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Resolves system colours to the classic desktop palette the skin was designed against.
Rgb toRgb(TColor color);

}  // namespace ui
