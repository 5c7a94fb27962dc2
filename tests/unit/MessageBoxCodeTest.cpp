/*
 * Checks how a dialog's response and the box's flags together turn into an answer code, without
 * opening a dialog. Each row of the table goes through the same test body, which passes its
 * response and flags to ui::messageBoxCode and compares the result. The expected codes are plain
 * numbers, so a changed constant in the header cannot hide a changed result.
 */
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>

#include <ostream>

#include "ui/MessageBox.h"

namespace {

struct CodeCase {
  int response;
  unsigned flags;
  int code;
};

// std::hex stays in force on the stream, so std::dec is put back for whatever gtest prints next.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << "response " << c.response << " under flags 0x" << std::hex << c.flags << std::dec;
}

class MessageBoxCode : public testing::TestWithParam<CodeCase> {};

TEST_P(MessageBoxCode, MapsTheResponseToTheOriginalCode) {
  const CodeCase& c = GetParam();
  EXPECT_EQ(ui::messageBoxCode(c.response, c.flags), c.code);
}

using namespace ui;

// The rows have no names, so gtest numbers them from 0 in this order, and a row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, MessageBoxCode,
                         testing::Values(CodeCase{Gtk::RESPONSE_YES, MB_YESNO, 6},
                                         CodeCase{Gtk::RESPONSE_NO, MB_YESNO, 7}, CodeCase{Gtk::RESPONSE_OK, MB_OK, 1},
                                         CodeCase{Gtk::RESPONSE_OK, MB_OKCANCEL, 1},
                                         CodeCase{Gtk::RESPONSE_CANCEL, MB_OKCANCEL, 2},
                                         // Closed without a button: the negative answer of the button set.
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_YESNO, 7},
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_OKCANCEL, 2},
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_OK, 1},
                                         CodeCase{Gtk::RESPONSE_NONE, MB_YESNO, 7},
                                         // The icon bits do not change the answer.
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_YESNO | MB_ICONINFORMATION, 7},
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_OKCANCEL | MB_ICONWARNING, 2},
                                         CodeCase{Gtk::RESPONSE_DELETE_EVENT, MB_OK | MB_ICONERROR, 1},
                                         CodeCase{Gtk::RESPONSE_YES, MB_YESNO | MB_ICONQUESTION, 6}));

}  // namespace
