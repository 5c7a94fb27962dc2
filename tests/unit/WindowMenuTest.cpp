// The window menu's own commands: where they stand, their keys, and check items that show the
// truth each time the menu opens.
#include <gtest/gtest.h>
#include <gtkmm/menu.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "LoopSupport.h"
#include "skin/SkinFrame.h"

namespace {

std::vector<std::string> labelsOf(Gtk::Menu& menu) {
  std::vector<std::string> labels;
  for (Gtk::Widget* child : menu.get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    labels.push_back(item && !item->get_label().empty() ? std::string(item->get_label()) : "—");
  }
  return labels;
}

struct Frame {
  Gtk::Window window;
  skin::SkinFrame frame{"suiForm1", window, {}, [] {}};
};

TEST(WindowMenu, OwnCommandsStandInTheirOrderBetweenTheWindowCommandsAndClose) {
  Frame f;
  auto& find = f.frame.addMenuCommand("查找(_F)…", [] {});
  f.frame.addMenuCheck(
      "开机时启动(_B)", [] { return false; }, [](bool) {});
  f.frame.addMenuCommand("关于(_A)…", [] {});
  auto* menu = dynamic_cast<Gtk::Menu*>(find.get_parent());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(labelsOf(*menu),
            (std::vector<std::string>{"还原(_R)", "移动(_M)", "大小(_S)", "最小化(_N)", "最大化(_X)", "—", "查找(_F)…",
                                      "开机时启动(_B)", "关于(_A)…", "—", "关闭(_C)"}));
}

TEST(WindowMenu, ACommandsKeyRunsItAnywhereInTheWindow) {
  Frame f;
  int found = 0;
  f.frame.addMenuCommand("查找(_F)…", [&] { ++found; }, {GDK_KEY_f, Gdk::CONTROL_MASK});
  // The menu's keys work while its title bar is on screen.
  f.window.add(f.frame.titleBar());
  f.window.show();
  ASSERT_TRUE(testsupport::runUntil([&] { return f.frame.titleBar().get_is_drawable(); }));
  GObject* window = G_OBJECT(f.window.gobj());
  EXPECT_TRUE(gtk_accel_groups_activate(window, GDK_KEY_f, GDK_CONTROL_MASK));
  EXPECT_FALSE(gtk_accel_groups_activate(window, GDK_KEY_f, GdkModifierType(0)));
  EXPECT_EQ(found, 1);
}

TEST(WindowMenu, ACheckItemShowsTheTruthWhenTheMenuOpensAndChoosingAsksForTheOtherState) {
  Frame f;
  bool on = false;
  std::vector<bool> asked;
  auto& item = f.frame.addMenuCheck(
      "开机时启动(_B)", [&] { return on; }, [&](bool state) { asked.push_back(state); });
  auto& menu = *dynamic_cast<Gtk::Menu*>(item.get_parent());
  // (the truth when the menu opens, the mark it shows)
  for (const bool truth : {true, false, true}) {
    on = truth;
    menu.show();
    EXPECT_EQ(item.get_active(), truth);
    menu.hide();
  }
  EXPECT_TRUE(asked.empty()) << "showing the truth is not the user's choice";
  item.activate();
  EXPECT_EQ(asked, std::vector<bool>{false});
  // The file stayed as it was (the write failed, say): the next opening shows so.
  menu.show();
  EXPECT_TRUE(item.get_active());
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
