// Text from pages on its way into the desktop: window titles a page sets, markup a service renders.
#include <gtest/gtest.h>

#include <string>

#include "platform/DisplayText.h"

namespace {

// Each row runs the same call, and its first field is printed on failure to say which row broke.
// Null is a legal input and must give empty text.
TEST(PlainTitle, HostileTitlesBecomeOneLineOfPlainText) {
  struct Case {
    const char* what;
    const char* title;
    const char* shown;
  };
  // One break character gives one space, so "second\r\nthird" keeps two. An escape sequence loses
  // just its ESC character: "\033[31m" leaves "[31m". Trimming follows the replacement, which is
  // why a title of tabs and controls can end up empty. The inputs use octal escapes before letters
  // because octal stops after three digits, while "\x01b" would be read as one hex number.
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
       "first second  third fourth fifth sixth"},
      {"tabs become spaces, ends trimmed", "\t  title\t", "title"},
      {"nothing but controls", "\u202E\u2066\x01 \n", ""},
      {"invalid UTF-8 replaced", "a\377b", "a\uFFFDb"},
      {"marks that shape text stay", "\U0001F469\u200D\U0001F4BB \u0645\u0631\u062D\u0628\u0627",
       "\U0001F469\u200D\U0001F4BB \u0645\u0631\u062D\u0628\u0627"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::plainTitle(c.title), c.shown) << c.what;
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
