// Text from pages on its way into the desktop: window titles a page sets, markup a service renders.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/DisplayText.h"

namespace {

TEST(PlainTitle, HostileTitlesBecomeOneLineOfPlainText) {
  struct Case {
    const char* what;
    const char* title;
    const char* shown;
  };
  const Case cases[] = {
      {"plain", "订单 12 - 导出", "订单 12 - 导出"},
      {"null", nullptr, ""},
      {"right-to-left override", "invoice\u202Efdp.exe", "invoicefdp.exe"},
      {"every embedding and override", "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef", "abcdef"},
      {"isolates", "a\u2066b\u2067c\u2068d\u2069e", "abcde"},
      {"direction marks", "\u200Ea\u200Fb\u061Cc", "abc"},
      {"deprecated shaping controls", "a\u206Ab\u206Fc", "abc"},
      {"C0 controls and DEL", "a\001b\033[31mc\177", "ab[31mc"},
      {"C1 controls", "a\u0080b\u009Bc", "abc"},
      {"line breaks become spaces", "first\nsecond\r\nthird\u2028fourth\u2029fifth\u0085sixth",
       "first second third fourth fifth sixth"},
      {"tabs become spaces, ends trimmed", "\t  title\t", "title"},
      {"nothing but controls", "\u202E\u2066\x01 \n", ""},
      {"invalid UTF-8 replaced", "a\377b", "a\uFFFDb"},
      {"marks that shape text stay", "\U0001F469\u200D\U0001F4BB \u0645\u0631\u062D\u0628\u0627",
       "\U0001F469\u200D\U0001F4BB \u0645\u0631\u062D\u0628\u0627"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::plainTitle(c.title), c.shown) << c.what;
}

// A page's text is cut to a length the desktop can show, on a character's boundary, with "…" for
// what is left out; a text of megabytes is no harder than a short one.
TEST(PlainTitle, LongTextsAreCutToTheirBound) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t maxChars;
    std::string shown;
  };
  const Case cases[] = {
      {"fits exactly", "abcde", 5, "abcde"},
      {"one too many", "abcdef", 5, "abcd…"},
      {"cut between whole characters", "订单管理系统", 4, "订单管…"},
      {"removed characters do not count", "a\u202Eb\u202Ec\u202Ed", 4, "abcd"},
      {"no blank before the ellipsis", "abc  defgh", 6, "abc…"},
      {"trailing blanks do not make a cut", "abcd   ", 4, "abcd"},
      {"a single character", "ab", 1, "…"},
      {"nothing", "abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::plainTitle(c.text.c_str(), c.maxChars), c.shown) << c.what;
  const std::string huge = "<b>\u202E" + std::string(100000, 'N') + "</b>";
  const std::string title = platform::plainTitle(huge.c_str());
  EXPECT_EQ(g_utf8_strlen(title.c_str(), -1), static_cast<glong>(platform::kTitleChars));
  EXPECT_EQ(title.substr(0, 6), "<b>NNN");
  EXPECT_EQ(title.substr(title.size() - 3), "…");
}

TEST(PlainText, ABodyKeepsItsLinesAndLosesWhatCouldReorderThem) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t maxChars;
    const char* shown;
  };
  const Case cases[] = {
      {"lines stay", "第一行\n第二行", 100, "第一行\n第二行"},
      {"every kind of break is a line break", "a\r\nb\rc\u2028d\u2029e\u0085f", 100, "a\nb\nc\nd\ne\nf"},
      {"bidirectional controls go", "invoice\u202Efdp.exe\n\u2066x\u2069", 100, "invoicefdp.exe\nx"},
      {"other controls go, tabs become spaces", "a\001b\tc\033", 100, "ab c"},
      {"blank lines at both ends go", "\n \n text \n\n", 100, "text"},
      {"cut", "第一行\n第二行", 5, "第一行…"},
      {"null", nullptr, 100, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::plainText(c.text, c.maxChars), c.shown) << c.what;
  const std::string huge(5000, 'x');
  EXPECT_EQ(g_utf8_strlen(platform::plainText(huge.c_str()).c_str(), -1), static_cast<glong>(platform::kBodyChars));
}

TEST(ForLog, OutsideTextIsShortPrintableAndWithoutALogin) {
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"intra.example", "intra.example"},
      {"user:password@host.example", "***@host.example"},
      {"http://user:password@proxy.example:3128/", "http://***@proxy.example:3128/"},
      {"https://host.example/@someone", "https://host.example/@someone"},
      {"a@b@c", "***@c"},
      {"订单\x01", "???????"},
      {std::string(70, 'x'), std::string(60, 'x') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::forLog(c.text), c.logged) << c.text;
}

TEST(MarkupEscaped, MarkupIsShownAsText) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // An ampersand is escaped even when it already begins an entity, so "&amp;" becomes "&amp;amp;"
  // and is displayed exactly as it was typed.
  const Case cases[] = {
      {"a customer wrote", "a customer wrote"},
      {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
      {"<a href=\"https://evil.example/\">pay</a>", "&lt;a href=&quot;https://evil.example/&quot;&gt;pay&lt;/a&gt;"},
      {"<img src='file:///etc/passwd'/>", "&lt;img src=&apos;file:///etc/passwd&apos;/&gt;"},
      {"Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;"},
      {"客户 <i>来信</i>", "客户 &lt;i&gt;来信&lt;/i&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::markupEscaped(c.text), c.escaped) << c.text;
}

}  // namespace
