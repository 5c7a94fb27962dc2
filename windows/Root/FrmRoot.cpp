#include "windows/Root/FrmRoot.h"

#include <array>

#include "platform/Resources.h"

namespace windows {
namespace {

struct ActionRow {
  const char* name;
  const char* caption;
  int imageIndex;
};

// The commands of a document (order) window, in list order.
constexpr std::array<ActionRow, 23> kActions{{
    {"bAdd", "bAdd", 1},
    {"bEdit", "bEdit", 7},
    {"bDeleteLine", "bDeleteLine", 6},
    {"bDeleteOrder", "bDeleteOrder", 5},
    {"bSave", "bSave", 17},
    {"bCancel", "bCancel", 2},
    {"bPrint", "bPrint", 23},
    {"bExport", "bExport", 18},
    {"bExcel", "bExcel", 8},
    {"bRed", "bRed", 24},
    {"bCheck", "bCheck", 19},
    {"bQuit", "bQuit", 16},
    {"bQuery", "bQuery", 13},
    {"bCopy", "bCopy", 21},
    {"bOtherA", "", 4},
    {"bOtherB", "bOtherB", 3},
    {"bOtherC", "bOtherC", 2},
    {"bOtherD", "bOtherD", 1},
    {"bFirOrder", "第一单", ui::kNoImage},
    {"bLastOrder", "最后单", ui::kNoImage},
    {"bPreOrder", "上一单", 11},
    {"bNextOrder", "下一单", 10},
    {"bUnCheck", "反审核", 25},
}};

}  // namespace

ui::FormSettings TfrmRoot::defaults() {
  ui::FormSettings s;
  s.clientWidth = 592;
  s.clientHeight = 466;
  s.color = ui::clBtnFace;
  return s;
}

TfrmRoot::TfrmRoot(std::string name, const ui::FormSettings& settings, const Product& product)
    : ui::Form(std::move(name), settings), product_(product) {
  // Created in the order the base window lists them; nothing in the program uses them.
  own<ui::InertComponent>("suiThem", "TsuiThemeManager");
  auto& actions = own<ui::ActionList>("cmdAction", nullptr);
  auto& images = own<ui::ImageList>("imgAction", platform::resources::png(product.pictures.glyphs), 16, 16);
  actions.setImages(&images);
  for (const auto& row : kActions)
    actions.own<ui::Action>(
        row.name,
        ui::Action::Settings{
            .caption = row.caption, .imageIndex = row.imageIndex, .category = "", .hint = "", .enabled = true});
  own<ui::InertComponent>("suiDetailMenu", "TsuiPopupMenu");
  own<ui::InertComponent>("frReport1", "TfrReport");
  own<ui::InertComponent>("frDBDataSet1", "TfrDBDataSet");
  own<ui::InertComponent>("suiPrintMenu", "TsuiPopupMenu");
  own<ui::InertComponent>("dtsQuery", "TADODataSet");
  own<ui::InertComponent>("frOLEExcelExport1", "TfrOLEExcelExport");
  own<ui::InertComponent>("frBMPExport1", "TfrBMPExport");
  own<ui::InertComponent>("frRtfAdvExport1", "TfrRtfAdvExport");
}

}  // namespace windows
