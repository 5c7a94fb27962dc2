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

struct WindowCase {
  const char* name;
  std::function<std::unique_ptr<ui::Form>()> make;
};

class BaseWindow : public testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override { form = GetParam().make(); }
  void TearDown() override { form.reset(); }
  std::unique_ptr<ui::Form> form;
};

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
  ASSERT_GE(form->componentCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(form->componentAt(i).name(), expected[i].first);
    EXPECT_EQ(kindOf(&form->componentAt(i)), expected[i].second);
  }
}

// The document commands: each named once, with a 'b' prefix, enabled; where a command has a
// glyph, the glyph exists (checked below).
TEST_P(BaseWindow, DocumentCommandsAreUniqueAndEnabled) {
  const auto& list = form->component<ui::ActionList>("cmdAction");
  ASSERT_GT(list.componentCount(), 0u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < list.componentCount(); ++i) {
    const ui::Action& action = list.action(i);
    SCOPED_TRACE(action.name());
    EXPECT_TRUE(names.insert(action.name()).second) << "listed twice";
    EXPECT_EQ(action.name().rfind('b', 0), 0u);
    EXPECT_TRUE(action.enabled());
  }
}

TEST_P(BaseWindow, CommandGlyphsAreTwentySixOf16x16AndEveryUsedOneExists) {
  const auto& images = form->component<ui::ImageList>("imgAction");
  const auto& list = form->component<ui::ActionList>("cmdAction");
  EXPECT_EQ(list.images(), &images);
  ASSERT_EQ(images.count(), 26);
  EXPECT_EQ(images.width(), 16);
  EXPECT_EQ(images.height(), 16);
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
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->get_width(), 16);
    EXPECT_EQ(glyph->get_height(), 16);
  }
  EXPECT_THROW(images.glyph(26), std::out_of_range);
  EXPECT_THROW(images.glyph(ui::kNoImage), std::out_of_range);
}

// The glyphs are distinct pictures cut at their own offsets, not one glyph repeated.
TEST_P(BaseWindow, EachGlyphIsItsOwnPicture) {
  const auto& images = form->component<ui::ImageList>("imgAction");
  std::set<std::string> seen;
  for (int index = 0; index < images.count(); ++index) {
    const auto glyph = images.glyph(index);
    std::string bytes;
    for (int y = 0; y < glyph->get_height(); ++y)  // only the glyph's own columns of the shared strip
      bytes.append(reinterpret_cast<const char*>(glyph->get_pixels()) + y * glyph->get_rowstride(),
                   static_cast<std::size_t>(glyph->get_width() * glyph->get_n_channels()));
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 26u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, BaseWindow,
    testing::Values(WindowCase{"Launcher", [] { return std::make_unique<windows::TfrmRoot1>(app::product()); }},
                    WindowCase{"Main", [] { return std::make_unique<windows::TfrmMain>(app::product()); }}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
