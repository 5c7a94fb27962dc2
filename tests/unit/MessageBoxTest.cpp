// The real modal box, answered from inside its own loop as a user would.
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include <memory>
#include <string>
#include <vector>

#include "GtkSupport.h"
#include "ui/MessageBox.h"

namespace {

using namespace testsupport;

// One run of the box: the flags it opens with, the button to press, the labels it must show in
// order, and the code it must return. The name becomes the test's suffix, so it must be unique and
// hold no spaces.
struct AnswerCase {
  const char* name;
  unsigned flags;
  const char* press;  // "" closes the box without a button
  std::vector<std::string> buttons;
  int code;
};

class MessageBoxAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, ReturnsTheCodeOfTheAnswer) {
  const AnswerCase& c = GetParam();
  Gtk::Window parent;
  parent.show();
  Seen seen;
  // Set up first, because messageBox does not return until the box has been answered.
  auto answer = answerWhenShown(seen, c.press);
  const int code = ui::messageBox(&parent, "确实要退出系统吗？", "提示", c.flags);
  answer.disconnect();
  // The box is gone by now, so the checks below read what was noted while it was open. If it never
  // appeared there is nothing to compare.
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(seen.title, "提示");
  EXPECT_EQ(seen.text, "确实要退出系统吗？");
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.transientFor, &parent);
  EXPECT_EQ(seen.buttons, c.buttons);
  EXPECT_EQ(seen.defaultButton, c.buttons.front()) << "the first button is the default";
  EXPECT_TRUE(toplevelsOf<Gtk::MessageDialog>().empty()) << "the box outlived its answer";
}

using namespace ui;
// The underscore marks the letter used as the keyboard mnemonic and is part of the label, so the
// press texts below must include it.
const std::vector<std::string> kYesNo{"是(_Y)", "否(_N)"}, kOkCancel{"确定", "取消"}, kOk{"确定"};

// In ClosedYesNo, for example, the empty press closes the box without a button and the call must
// return IDNO, the same as pressing 否(_N).
INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxAnswer,
                         testing::Values(AnswerCase{"Yes", MB_YESNO | MB_ICONINFORMATION, "是(_Y)", kYesNo, IDYES},
                                         AnswerCase{"No", MB_YESNO | MB_ICONINFORMATION, "否(_N)", kYesNo, IDNO},
                                         AnswerCase{"ClosedYesNo", MB_YESNO, "", kYesNo, IDNO},
                                         AnswerCase{"Ok", MB_OKCANCEL | MB_ICONWARNING, "确定", kOkCancel, IDOK},
                                         AnswerCase{"Cancel", MB_OKCANCEL, "取消", kOkCancel, IDCANCEL},
                                         AnswerCase{"ClosedOkCancel", MB_OKCANCEL, "", kOkCancel, IDCANCEL},
                                         AnswerCase{"OkAlone", MB_OK | MB_ICONERROR, "确定", kOk, IDOK},
                                         AnswerCase{"ClosedOk", MB_OK, "", kOk, IDOK}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(MessageBox, OpensWithoutAParentWindow) {
  Seen seen;
  auto answer = answerWhenShown(seen, "否(_N)");
  // With a null parent the box must still open and return its answer, and it is then transient for
  // no window.
  const int code = ui::messageBox(nullptr, "text", "caption", ui::MB_YESNO);
  answer.disconnect();
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(code, ui::IDNO);
  EXPECT_EQ(seen.transientFor, nullptr);
  EXPECT_EQ(seen.title, "caption");
}

}  // namespace
