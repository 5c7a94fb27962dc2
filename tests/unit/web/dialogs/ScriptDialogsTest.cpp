// The page's own dialogs as the program shows them: a real page in the browser control asks, the
// test answers the box as a user would, and the page reports what it got back in its title.
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/GObjectPtr.h"
#include "tests/unit/GtkSupport.h"
#include "tests/unit/LoopSupport.h"
#include "ui/MessageBox.h"
#include "ui/ScrolledText.h"
#include "web/WebBrowser.h"

namespace {

using namespace testsupport;
using namespace std::chrono_literals;

constexpr const char* kPageAddress = "http://dialogs.invalid:8123/second";

// The page's dialog on screen, or nullptr.
ui::MessageBoxDialog* shownDialog() {
  for (auto* box : toplevelsOf<ui::MessageBoxDialog>())
    if (box->get_role() == "ScriptDialog" && box->get_mapped()) return box;
  return nullptr;
}

template <class T>
T* childOf(Gtk::Widget& widget) {
  if (auto* found = dynamic_cast<T*>(&widget); found && found->get_visible()) return found;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  for (Gtk::Widget* child : container->get_children())
    if (T* found = childOf<T>(*child)) return found;
  return nullptr;
}

// The page's text as the box shows it.
std::string textOf(ui::MessageBoxDialog& box) {
  auto* text = childOf<ui::ScrolledText>(box);
  return text ? text->text() : "(no text)";
}

void press(ui::MessageBoxDialog& box, const std::string& label) {
  for (auto* button : buttonsOf(box))
    if (button->get_visible() && button->get_label() == label) return button->clicked();
  ADD_FAILURE() << "no button \"" << label << "\"";
}

class ScriptDialogs : public testing::Test {
 protected:
  void SetUp() override {
    window.add(browser.widget());
    window.set_default_size(400, 300);
    window.show();
  }
  void TearDown() override { window.remove(); }

  void load(const std::string& script, const char* address = kPageAddress) {
    webkit_web_view_load_html(browser.view(), ("<script>" + script + "</script>").c_str(), address);
  }
  ui::MessageBoxDialog* waitForDialog() {
    ui::MessageBoxDialog* box = nullptr;
    runUntil([&] { return (box = shownDialog()) != nullptr; }, 30s);
    return box;
  }
  std::string title() const {
    const char* t = webkit_web_view_get_title(browser.view());
    return t ? t : "";
  }
  bool titleBecomes(const std::string& expected) {
    return runUntil([&] { return title() == expected; }, 10s);
  }

  Gtk::Window window;
  web::WebBrowser browser{"WebBrowser1"};
};

struct AnswerCase {
  const char* name;
  const char* script;  // asks once and puts what it got into the title
  const char* typed;   // into the prompt's entry; nullptr: left as the page filled it
  const char* press;   // "" closes the box without a button
  std::vector<std::string> buttons;
  const char* result;
};

class ScriptDialogAnswer : public ScriptDialogs, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ScriptDialogAnswer, ThePageGetsTheUsersAnswer) {
  const AnswerCase& c = GetParam();
  load(c.script);
  ui::MessageBoxDialog* box = waitForDialog();
  ASSERT_NE(box, nullptr) << "no dialog";
  EXPECT_EQ(box->get_title(), "dialogs.invalid:8123 显示");
  EXPECT_EQ(textOf(*box), "问题");
  EXPECT_TRUE(box->get_modal());
  EXPECT_EQ(box->get_transient_for(), &window);
  std::vector<std::string> buttons;
  for (auto* button : buttonsOf(*box))
    if (button->get_visible()) buttons.push_back(button->get_label());
  EXPECT_EQ(buttons, c.buttons);
  EXPECT_EQ(childOf<Gtk::CheckButton>(*box), nullptr) << "the first dialog offers no stop";
  if (c.typed) {
    Gtk::Entry* entry = childOf<Gtk::Entry>(*box);
    ASSERT_NE(entry, nullptr) << "the prompt has no entry";
    EXPECT_EQ(entry->get_text(), "默认");
    entry->set_text(c.typed);
  }
  if (*c.press)
    press(*box, c.press);
  else
    box->close();  // as the window manager's close does
  EXPECT_TRUE(titleBecomes(c.result)) << "title: " << title();
  EXPECT_EQ(shownDialog(), nullptr);
}

const std::vector<std::string> kOk{"确定"}, kOkCancel{"确定", "取消"};

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDialogAnswer,
    testing::Values(
        AnswerCase{"Alert", "alert('问题'); document.title = 'answered';", nullptr, "确定", kOk, "answered"},
        AnswerCase{"AlertClosed", "alert('问题'); document.title = 'answered';", nullptr, "", kOk, "answered"},
        AnswerCase{"ConfirmOk", "document.title = String(confirm('问题'));", nullptr, "确定", kOkCancel, "true"},
        AnswerCase{"ConfirmCancel", "document.title = String(confirm('问题'));", nullptr, "取消", kOkCancel, "false"},
        AnswerCase{"ConfirmClosed", "document.title = String(confirm('问题'));", nullptr, "", kOkCancel, "false"},
        AnswerCase{"PromptTyped", "document.title = String(prompt('问题', '默认'));", "你好", "确定", kOkCancel,
                   "你好"},
        AnswerCase{"PromptKept", "document.title = String(prompt('问题', '默认'));", nullptr, "确定", kOkCancel,
                   "默认"},
        AnswerCase{"PromptCancelled", "document.title = String(prompt('问题', '默认'));", "你好", "取消", kOkCancel,
                   "null"}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// Five dialogs in a row, each answered at once: the third offers the stop; checked, the rest are
// answered unseen, each as a dismissed dialog answers, and so are those of the site's next pages.
TEST_F(ScriptDialogs, ALoopOfDialogsCanBeStoppedUntilAPageOfAnotherSite) {
  load(
      "var got = [];"
      "for (var i = 1; i <= 5; i++) {"
      "  if (i % 2) { alert('问题 ' + i); got.push('a'); } else { got.push(String(confirm('问题 ' + i))); }"
      "}"
      "got.push(String(prompt('最后', 'x')));"
      "document.title = got.join(' ');");
  int shown = 0;
  for (int n = 1; n <= 3; ++n) {
    ui::MessageBoxDialog* box = waitForDialog();
    ASSERT_NE(box, nullptr) << "dialog " << n << " did not show";
    ++shown;
    EXPECT_EQ(textOf(*box), "问题 " + std::to_string(n));
    Gtk::CheckButton* stop = childOf<Gtk::CheckButton>(*box);
    if (n < 3) {
      EXPECT_EQ(stop, nullptr) << "dialog " << n << " offers the stop";
      press(*box, "确定");
    } else {
      ASSERT_NE(stop, nullptr) << "the third dialog offers no stop";
      EXPECT_EQ(stop->get_label(), "阻止此页面再显示对话框");
      stop->set_active(true);
      press(*box, "确定");
    }
    ASSERT_TRUE(runUntil([&] { return shownDialog() != box; })) << "dialog " << n << " stayed";
  }
  // Dialog 3 was answered by the user; 4 (confirm), 5 (alert) and the prompt were not shown.
  EXPECT_TRUE(titleBecomes("a true a false a null")) << "title: " << title();
  runUntil([&] { return shownDialog() != nullptr; }, 200ms);
  EXPECT_EQ(shownDialog(), nullptr);
  EXPECT_EQ(shown, 3);

  // The page loaded again, or another of the site's pages, stays stopped; a page of another site
  // asks again.
  load("alert('又一次'); document.title = 'again';");
  EXPECT_TRUE(titleBecomes("again")) << "title: " << title();
  EXPECT_EQ(shownDialog(), nullptr) << "the stop ended with the page";
  load("alert('别处'); document.title = 'elsewhere';", "http://other.invalid/");
  ui::MessageBoxDialog* box = waitForDialog();
  ASSERT_NE(box, nullptr) << "the stop outlived the site";
  press(*box, "确定");
  EXPECT_TRUE(titleBecomes("elsewhere")) << "title: " << title();
}

// The web process's module names the frame of the next dialog just before it: that dialog is
// titled with the frame's origin, and the one after, which nobody named, with the page's.
TEST_F(ScriptDialogs, ADialogIsTitledWithTheOriginOfTheFrameThatAsks) {
  load("setTimeout(function () { alert('问题'); alert('问题'); document.title = 'answered'; }, 500);");
  ASSERT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(browser.view()); }));
  gboolean handled = FALSE;
  const auto named = platform::adoptGObject(WEBKIT_USER_MESSAGE(
      g_object_ref_sink(webkit_user_message_new("dialog-origin", g_variant_new_string("https://ads.example:8443")))));
  g_signal_emit_by_name(browser.view(), "user-message-received", named.get(), &handled);
  EXPECT_TRUE(handled);
  for (const char* caption : {"ads.example:8443 显示", "dialogs.invalid:8123 显示"}) {
    ui::MessageBoxDialog* box = waitForDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_title(), caption);
    press(*box, "确定");
    ASSERT_TRUE(runUntil([&] { return shownDialog() != box; }));
  }
  EXPECT_TRUE(titleBecomes("answered")) << "title: " << title();
}

// However long the page's text, the box fits the screen, shows the text in a view that scrolls,
// and comes up without the window stalling for it; the text is there whole, to be copied.
TEST_F(ScriptDialogs, AHugeTextScrollsInABoxThatFitsTheScreen) {
  const struct {
    const char* name;
    const char* script;
    std::size_t length;  // of the text, in characters
  } cases[] = {
      {"lines", "var t = []; for (var i = 0; i < 20000; i++) t.push('第 ' + i + ' 行'); alert(t.join('\\n'));", 0},
      {"word", "alert('W'.repeat(100000));", 100000},
  };
  Gdk::Rectangle screen;
  Gdk::Display::get_default()->get_monitor(0)->get_workarea(screen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(std::string(c.script) + "document.title = 'answered';");
    ui::MessageBoxDialog* box = waitForDialog();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(runUntil([&] { return box->get_allocated_height() > 1; }));
    EXPECT_LE(box->get_allocated_height(), screen.get_height());
    EXPECT_LE(box->get_allocated_width(), screen.get_width());
    const std::string text = textOf(*box);
    if (c.length)
      EXPECT_EQ(text, std::string(c.length, 'W'));
    else
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19999);
    press(*box, "确定");
    EXPECT_TRUE(titleBecomes("answered")) << "title: " << title();
    load("");
  }
}

// 重新加载 while the page waits on its dialog: the dialog goes with the page's process, and the page
// the user was on (not the home page) comes back.
TEST_F(ScriptDialogs, EndingThePagesProcessTakesItsDialogAndReloadsThatPage) {
  browser.navigate("http://home.invalid/");
  load("alert('问题');");
  ASSERT_NE(waitForDialog(), nullptr);
  std::vector<std::string> loads;
  auto record = +[](WebKitWebView* view, WebKitLoadEvent event, gpointer out) {
    if (event == WEBKIT_LOAD_STARTED)
      static_cast<std::vector<std::string>*>(out)->push_back(webkit_web_view_get_uri(view));
  };
  const gulong handler = g_signal_connect(browser.view(), "load-changed", G_CALLBACK(record), &loads);
  browser.restartPage();
  EXPECT_EQ(shownDialog(), nullptr) << "the dead page's dialog stayed";
  const bool loaded = runUntil([&] { return !loads.empty(); }, 10s);
  g_signal_handler_disconnect(browser.view(), handler);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loads.front(), kPageAddress);
}

}  // namespace
