#include "ui/Fonts.h"

#include <array>
#include <utility>

namespace ui {
namespace {

// "MS Sans Serif" was the dialog face and, with GB2312, fell back to SimSun/SimHei for Chinese;
// "Tahoma" is a humanist sans. Noto Sans CJK SC covers both roles; DejaVu Sans gives Tahoma's
// Latin look for host names. WenQuanYi Zen Hei is the fallback where Noto CJK is absent.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kFamilies{{
    {"MS Sans Serif", "Noto Sans CJK SC, WenQuanYi Zen Hei, sans-serif"},
    {"Tahoma", "DejaVu Sans, Noto Sans CJK SC, WenQuanYi Zen Hei, sans-serif"},
}};

}  // namespace

std::string mappedFamily(std::string_view windowsFamily) {
  for (const auto& [from, to] : kFamilies)
    if (from == windowsFamily) return std::string(to);
  return std::string(windowsFamily) + ", Noto Sans CJK SC, sans-serif";
}

Pango::FontDescription toPango(const FontSpec& font) {
  Pango::FontDescription desc;
  desc.set_family(mappedFamily(font.family));
  desc.set_absolute_size(font.pixels * PANGO_SCALE);
  desc.set_weight(font.bold ? Pango::WEIGHT_BOLD : Pango::WEIGHT_NORMAL);
  desc.set_style(font.italic ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL);
  return desc;
}

Pango::AttrList toAttributes(const FontSpec& font) {
  Pango::AttrList list;
  auto desc = Pango::Attribute::create_attr_font_desc(toPango(font));
  list.insert(desc);
  const Rgb c = toRgb(font.color);
  auto fg = Pango::Attribute::create_attr_foreground(static_cast<guint16>(c.r * 257), static_cast<guint16>(c.g * 257),
                                                     static_cast<guint16>(c.b * 257));
  list.insert(fg);
  if (font.underline) {
    auto ul = Pango::Attribute::create_attr_underline(Pango::UNDERLINE_SINGLE);
    list.insert(ul);
  }
  return list;
}

void applyFont(Gtk::Label& label, const FontSpec& font) {
  auto attributes = toAttributes(font);
  label.set_attributes(attributes);
}

}  // namespace ui
