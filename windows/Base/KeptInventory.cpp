/*
 * Turns constant tables into components of a window. A table's row order becomes the creation
 * order, and with it the order in the component table, so rows must not be sorted or dropped. The
 * same tables are handed out as read-only spans, so a caller can compare a window with what it was
 * built from.
 */
#include "windows/Base/KeptInventory.h"

#include <array>

#include "platform/Resources.h"
#include "ui/Actions.h"

namespace windows {
namespace {

// Rows may share a glyph (1 and 2 each appear twice); the highest index, 25, is the last of the
// strip's 26. The array's size must follow the rows: with too few, nameless commands would fill
// the end; too many do not compile.
constexpr std::array<KeptCommand, 23> kDocumentCommands{{
    {"bAdd", "bAdd", "", 1},
    {"bEdit", "bEdit", "", 7},
    {"bDeleteLine", "bDeleteLine", "", 6},
    {"bDeleteOrder", "bDeleteOrder", "", 5},
    {"bSave", "bSave", "", 17},
    {"bCancel", "bCancel", "", 2},
    {"bPrint", "bPrint", "", 23},
    {"bExport", "bExport", "", 18},
    {"bExcel", "bExcel", "", 8},
    {"bRed", "bRed", "", 24},
    {"bCheck", "bCheck", "", 19},
    {"bQuit", "bQuit", "", 16},
    {"bQuery", "bQuery", "", 13},
    {"bCopy", "bCopy", "", 21},
    {"bOtherA", "", "", 4},
    {"bOtherB", "bOtherB", "", 3},
    {"bOtherC", "bOtherC", "", 2},
    {"bOtherD", "bOtherD", "", 1},
    {"bFirOrder", "第一单", "", ui::kNoImage},
    {"bLastOrder", "最后单", "", ui::kNoImage},
    {"bPreOrder", "上一单", "", 11},
    {"bNextOrder", "下一单", "", 10},
    {"bUnCheck", "反审核", "", 25},
}};

constexpr std::array<KeptCommand, 6> kWindowCommands{{
    {"WindowClose1", "关闭窗口(&l)", "Close", ui::kNoImage},
    {"WindowCascade1", "层叠窗口(&C)", "Cascade", 17},
    {"WindowTileHorizontal1", "水平平铺(&H)", "Tile Horizontal", 15},
    {"WindowTileVertical1", "垂直平铺(&T)", "Tile Vertical", 16},
    {"WindowMinimizeAll1", "全部最小化(&M)", "Minimize All", ui::kNoImage},
    {"WindowArrange1", "重新排列(&N)", "", ui::kNoImage},
}};

constexpr std::array<KeptPlaceholder, 8> kBasePlaceholders{{
    {"suiDetailMenu", "TsuiPopupMenu"},
    {"frReport1", "TfrReport"},
    {"frDBDataSet1", "TfrDBDataSet"},
    {"suiPrintMenu", "TsuiPopupMenu"},
    {"dtsQuery", "TADODataSet"},
    {"frOLEExcelExport1", "TfrOLEExcelExport"},
    {"frBMPExport1", "TfrBMPExport"},
    {"frRtfAdvExport1", "TfrRtfAdvExport"},
}};

// Appends one action per row, owned by the list and not by the window. Category and enabled state
// hold for the whole table.
void addCommands(ui::ActionList& list, std::span<const KeptCommand> commands, std::string_view category, bool enabled) {
  for (const auto& command : commands)
    list.own<ui::Action>(std::string(command.name), ui::Action::Settings{.caption = std::string(command.caption),
                                                                         .imageIndex = command.imageIndex,
                                                                         .category = std::string(category),
                                                                         .hint = std::string(command.hint),
                                                                         .enabled = enabled});
}

}  // namespace

// The span views a constant with static storage, so it stays valid as long as the code is loaded.
std::span<const KeptCommand> documentCommands() {
  return kDocumentCommands;
}

std::span<const KeptCommand> windowCommands() {
  return kWindowCommands;
}

std::span<const KeptPlaceholder> basePlaceholders() {
  return kBasePlaceholders;
}

// The window itself gains eleven components, 1 + 1 + 1 + 8; the 23 commands belong to the list.
// Call it once per window, as the base constructor does, or the names would appear twice.
void placeBaseInventory(ui::Form& window, const std::string& glyphs) {
  window.own<ui::InertComponent>("suiThem", "TsuiThemeManager");
  auto& commands = window.own<ui::ActionList>(std::string(kDocumentCommandList), nullptr);
  auto& images = window.own<ui::ImageList>(std::string(kCommandGlyphs), platform::resources::png(glyphs), 16, 16);
  // The glyphs come after the list in the component table, so the two can be linked only now that
  // both exist.
  commands.setImages(&images);
  addCommands(commands, kDocumentCommands, "", true);
  for (const auto& placeholder : kBasePlaceholders)
    window.own<ui::InertComponent>(std::string(placeholder.name), std::string(placeholder.kind));
}

void placeWindowCommands(ui::Form& window) {
  addCommands(window.own<ui::ActionList>(std::string(kWindowCommandList), nullptr), kWindowCommands, "Window", false);
}

}  // namespace windows
