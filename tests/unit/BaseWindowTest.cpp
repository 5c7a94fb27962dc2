// What every window inherits from the base window, checked on both of the program's windows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "WindowsSupport.h"
#include "app/ProductFromBuild.h"

namespace {

using namespace testsupport;

// The name is more than a label: the command test compares it with "Main" to decide which lists
// the window must have. Renaming that row would make the main window be checked as the launcher.
struct WindowCase {
  const char* name;
  // A recipe instead of a window, because the table is built for the whole suite while each test
  // needs a fresh window, made in SetUp.
  std::function<std::unique_ptr<ui::Form>()> make;
};

class BaseWindow : public testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override { form = GetParam().make(); }
  void TearDown() override { form.reset(); }
  // Held as the base form, so the tests reach the parts by name and the same checks run on both
  // windows.
  std::unique_ptr<ui::Form> form;
};

// Position matters as well as presence: the inherited parts take indexes 0 to 10, and whatever a
// window adds itself must come after them.
TEST_P(BaseWindow, CreatesTheInheritedComponentsFirstInOrder) {
  const std::vector<std::pair<std::string, std::string>> expected{{"suiThem", "TsuiThemeManager"},
                                                                  {"cmdAction", "ActionList"},
                                                                  {"imgAction", "ImageList"},
                                                                  {"suiDetailMenu", "TsuiPopupMenu"},
                                                                  {"frReport1", "TfrReport"},
                                                                  {"frDBDataSet1", "TfrDBDataSet"},
                                                                  {"suiPrintMenu", "TsuiPopupMenu"},
                                                                  {"dtsQuery", "TADODataSet"},
                                                                  {"frOLEExcelExport1", "TfrOLEExcelExport"},
                                                                  {"frBMPExport1", "TfrBMPExport"},
                                                                  {"frRtfAdvExport1", "TfrRtfAdvExport"}};
  // At least, not exactly, since a window may own more. It is an assertion that stops the test
  // because the loop below reads by index.
  ASSERT_GE(form->componentCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(form->componentAt(i).name(), expected[i].first);
    EXPECT_EQ(kindOf(&form->componentAt(i)), expected[i].second);
  }
}

TEST_P(BaseWindow, CommandGlyphsAreTwentySixOf16x16AndEveryUsedOneExists) {
  const auto& images = form->component<ui::ImageList>("imgAction");
  const auto& list = form->component<ui::ActionList>("cmdAction");
  EXPECT_EQ(list.images(), &images);
  // Stops the test on a wrong count, since the later loops take their range from it.
  ASSERT_EQ(images.count(), 26);
  EXPECT_EQ(images.width(), 16);
  EXPECT_EQ(images.height(), 16);
  // A set, because commands share glyphs: bAdd and bOtherD both use 1, bCancel and bOtherC both
  // use 2. Commands without a picture are left out, as kNoImage is not a valid index.
  std::set<int> used;
  for (std::size_t i = 0; i < list.componentCount(); ++i)
    if (list.action(i).imageIndex() != ui::kNoImage) used.insert(list.action(i).imageIndex());
  for (int index : used) {
    SCOPED_TRACE(index);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, images.count());
  }
  for (int index = 0; index < images.count(); ++index) {
    SCOPED_TRACE(index);
    const auto glyph = images.glyph(index);
    // Has to stop the test when empty, because the next lines dereference the glyph.
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->get_width(), 16);
    EXPECT_EQ(glyph->get_height(), 16);
  }
  // Valid indexes run from 0 to 25, so 26 is the first one past the end. Asking for kNoImage
  // throws too, so callers must test for it before they fetch a glyph.
  EXPECT_THROW(images.glyph(26), std::out_of_range);
  EXPECT_THROW(images.glyph(ui::kNoImage), std::out_of_range);
}

// The glyphs are distinct pictures cut at their own offsets, not one glyph repeated.
TEST_P(BaseWindow, EachGlyphIsItsOwnPicture) {
  const auto& images = form->component<ui::ImageList>("imgAction");
  std::set<std::string> seen;
  for (int index = 0; index < images.count(); ++index) {
    const auto glyph = images.glyph(index);
    // Used as a plain byte buffer; appending with an explicit length keeps zero bytes that would
    // end a C string.
    std::string bytes;
    // The row stride is that of the whole strip, so copying stride times height would mix in the
    // neighbours' pixels. Each row contributes width times channels instead: with 4 channels, 16 x
    // 4 = 64 bytes, or 1024 for a glyph.
    for (int y = 0; y < glyph->get_height(); ++y)  // only the glyph's own columns of the shared strip
      bytes.append(reinterpret_cast<const char*>(glyph->get_pixels()) + y * glyph->get_rowstride(),
                   static_cast<std::size_t>(glyph->get_width() * glyph->get_n_channels()));
    seen.insert(bytes);
  }
  // Equal pictures collapse into one entry of the set, so a single repeated glyph would give 25.
  EXPECT_EQ(seen.size(), 26u);
}

// The kept commands as the product lists them: the document commands in every window, the window
// commands in the main window only. Name, caption, hint, category, glyph and state, in list order.
struct KeptCommandRow {
  // The action list that owns the command; it also splits the table into the part for every window
  // and the part for the main window.
  const char* list;
  const char* name;
  const char* caption;
  const char* hint;
  // An index into imgAction for the document commands. The window commands carry numbers too,
  // although their list has no image list attached.
  int image;
};

// The order is part of the check, and the 23 rows of cmdAction must come before the 6 of
// WindsowActionList, because one row counter runs through both lists. Adding a document command
// here also means raising the 23 at the end of the test.
const std::vector<KeptCommandRow> kKeptCommands{
    {"cmdAction", "bAdd", "bAdd", "", 1},
    {"cmdAction", "bEdit", "bEdit", "", 7},
    {"cmdAction", "bDeleteLine", "bDeleteLine", "", 6},
    {"cmdAction", "bDeleteOrder", "bDeleteOrder", "", 5},
    {"cmdAction", "bSave", "bSave", "", 17},
    {"cmdAction", "bCancel", "bCancel", "", 2},
    {"cmdAction", "bPrint", "bPrint", "", 23},
    {"cmdAction", "bExport", "bExport", "", 18},
    {"cmdAction", "bExcel", "bExcel", "", 8},
    {"cmdAction", "bRed", "bRed", "", 24},
    {"cmdAction", "bCheck", "bCheck", "", 19},
    {"cmdAction", "bQuit", "bQuit", "", 16},
    {"cmdAction", "bQuery", "bQuery", "", 13},
    {"cmdAction", "bCopy", "bCopy", "", 21},
    {"cmdAction", "bOtherA", "", "", 4},
    {"cmdAction", "bOtherB", "bOtherB", "", 3},
    {"cmdAction", "bOtherC", "bOtherC", "", 2},
    {"cmdAction", "bOtherD", "bOtherD", "", 1},
    {"cmdAction", "bFirOrder", "第一单", "", ui::kNoImage},
    {"cmdAction", "bLastOrder", "最后单", "", ui::kNoImage},
    {"cmdAction", "bPreOrder", "上一单", "", 11},
    {"cmdAction", "bNextOrder", "下一单", "", 10},
    {"cmdAction", "bUnCheck", "反审核", "", 25},
    {"WindsowActionList", "WindowClose1", "关闭窗口(&l)", "Close", ui::kNoImage},
    {"WindsowActionList", "WindowCascade1", "层叠窗口(&C)", "Cascade", 17},
    {"WindsowActionList", "WindowTileHorizontal1", "水平平铺(&H)", "Tile Horizontal", 15},
    {"WindsowActionList", "WindowTileVertical1", "垂直平铺(&T)", "Tile Vertical", 16},
    {"WindsowActionList", "WindowMinimizeAll1", "全部最小化(&M)", "Minimize All", ui::kNoImage},
    {"WindsowActionList", "WindowArrange1", "重新排列(&N)", "", ui::kNoImage},
};

// Document commands are enabled and uncategorised; window commands are disabled, in "Window".
TEST_P(BaseWindow, KeptCommandsAreTheProductsListsInOrder) {
  // Made a string so that the text is compared and not the two pointers.
  const bool isMain = std::string(GetParam().name) == "Main";
  std::vector<std::string> lists{"cmdAction"};
  if (isMain)
    lists.push_back("WindsowActionList");
  else
    EXPECT_EQ(form->findComponent("WindsowActionList"), nullptr);
  // Not reset between lists: in the main window the second list starts at row 23.
  std::size_t row = 0;
  for (const std::string& listName : lists) {
    const auto& list = form->component<ui::ActionList>(listName);
    const bool windowCommands = listName == "WindsowActionList";
    // The document commands must use this window's own image list, not merely an equal one, hence
    // the comparison of addresses.
    EXPECT_EQ(list.images(), windowCommands ? nullptr : &form->component<ui::ImageList>("imgAction"));
    for (std::size_t i = 0; i < list.componentCount(); ++i, ++row) {
      // Guards the table access below. In the launcher a 24th command would still pass here, but
      // it would then meet a row of WindsowActionList and fail on the list name.
      ASSERT_LT(row, kKeptCommands.size()) << "more commands than the product lists";
      const KeptCommandRow& expected = kKeptCommands[row];
      const ui::Action& action = list.action(i);
      SCOPED_TRACE(expected.name);
      EXPECT_EQ(listName, expected.list);
      EXPECT_EQ(action.name(), expected.name);
      EXPECT_EQ(action.caption(), expected.caption);
      EXPECT_EQ(action.hint(), expected.hint);
      EXPECT_EQ(action.imageIndex(), expected.image);
      EXPECT_EQ(action.category(), windowCommands ? "Window" : "");
      EXPECT_EQ(action.enabled(), !windowCommands);
    }
  }
  // Catches commands missing at the end, which the loop cannot notice: 23 rows for the launcher,
  // all 29 for the main window.
  EXPECT_EQ(row, isMain ? kKeptCommands.size() : 23u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BaseWindow,
    testing::Values(WindowCase{"Launcher", [] { return std::make_unique<windows::LauncherWindow>(app::product()); }},
                    WindowCase{"Main", [] { return std::make_unique<windows::MainWindow>(app::product()); }}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
