#pragma once
// The kept inventory: components the product's windows carry and the program never uses. The
// product's windows were built from a shared template for document (order) windows, which placed
// a theme manager, the document commands with their glyphs, popup menus, a report with its data
// set and export filters, and a query data set; the main window, a frame for child windows, added
// the standard window commands. This program opens no document or child window, so none of them
// acts, but they stay in each window's component table, by name, kind and order, so that the
// windows present the same components as the product always has (what the accessibility of the
// component tree and the package's checks read). Nothing calls them; nothing should start to.
#include <span>
#include <string_view>

#include "ui/Form.h"

namespace windows {

// A placeholder: its name and the kind of component it stands for, nothing more.
struct KeptPlaceholder {
  std::string_view name;
  std::string_view kind;
};

// A kept command: no handler, shortcut or linked control.
struct KeptCommand {
  std::string_view name;
  std::string_view caption;
  std::string_view hint;
  int imageIndex;  // into the base window's glyph strip, or ui::kNoImage
};

// Names of the kept lists in the component tables.
inline constexpr std::string_view kDocumentCommandList = "cmdAction";
inline constexpr std::string_view kCommandGlyphs = "imgAction";
inline constexpr std::string_view kWindowCommandList = "WindsowActionList";  // the product's spelling
inline constexpr int kCommandGlyphCount = 26;

// The document commands (add, edit, delete line or order, save, cancel, print, export, spreadsheet,
// red-ink reversal, approve, quit, query, copy, four spares, first/last/previous/next order,
// withdraw approval), in list order; enabled.
std::span<const KeptCommand> documentCommands();
// The frame window's commands for child windows (close, cascade, tile, minimise all, arrange);
// category "Window", disabled.
std::span<const KeptCommand> windowCommands();
// The base window's placeholders after its command list and glyphs, in creation order.
std::span<const KeptPlaceholder> basePlaceholders();

// Creates the base window's kept components in its component table, in the product's order:
// the theme manager, the document commands with their glyph strip (the PNG resource `glyphs`,
// 16 x 16 each), then the other placeholders.
void placeBaseInventory(ui::Form& window, const std::string& glyphs);
// Creates the main window's list of window commands.
void placeWindowCommands(ui::Form& window);

}  // namespace windows
