#pragma once
// Fonts of the original windows, given by family name and pixel height, mapped to installed fonts.
#include <gtkmm/label.h>
#include <pangomm/attrlist.h>
#include <pangomm/fontdescription.h>

#include <string>
#include <string_view>

#include "ui/Colors.h"

namespace ui {

struct FontSpec {
  std::string family = "MS Sans Serif";
  int pixels = 12;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TColor color = clWindowText;
};

// The Linux families that stand in for a Windows family; CJK-capable so the Chinese texts render well.
std::string mappedFamily(std::string_view windowsFamily);
Pango::FontDescription toPango(const FontSpec& font);
// Font, size, weight, style, underline and colour as label attributes.
Pango::AttrList toAttributes(const FontSpec& font);
// Sets the label's text attributes to the font.
void applyFont(Gtk::Label& label, const FontSpec& font);

}  // namespace ui
