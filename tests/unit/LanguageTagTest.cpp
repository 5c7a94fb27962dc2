// The languages pages are told: valid BCP 47 tags from whatever locale names the desktop uses,
// the program's own language first.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/LanguageTag.h"

namespace {

// Tables of inputs and expected results check how a locale name, a set of environment variables
// and a pair of languages each become what pages are told. The first test converts single names,
// the second chooses among variables, and the third joins two tags into a list. The variables come
// from a map through a lookup function handed to the code, so these tests set nothing in the
// process's environment. An empty expected tag means that no language can be given.
TEST(LanguageTag, EveryLocaleNameGivesAValidTagOrNone) {
  const struct {
    const char* locale;
    const char* tag;
  } cases[] = {
      {"en_US.UTF-8", "en-US"},
      {"zh_CN.UTF-8", "zh-CN"},
      {"zh_CN.GB18030", "zh-CN"},
      {"zh_TW", "zh-TW"},
      {"de_DE.UTF-8@euro", "de-DE"},  // a modifier that says nothing of the language
      {"sr_RS@latin", "sr-Latn-RS"},  // the script comes before the region
      {"uz_UZ.UTF-8@cyrillic", "uz-Cyrl-UZ"},
      {"ca_ES.UTF-8@valencia", "ca-ES-valencia"},
      {"es_419.UTF-8", "es-419"},  // a numeric region
      {"fr", "fr"},
      {"ast_ES.UTF-8", "ast-ES"},  // a three-letter language
      {"EN_us", "en-US"},          // cases as tags write them
      {"pt-BR", "pt-BR"},          // already a tag
      {"C", ""},
      {"C.UTF-8", ""},  // what WebKit itself turns into "C"
      {"C.utf8", ""},
      {"POSIX", ""},
      {"", ""},
      {"e_US", ""},
      {"english_US", ""},
      {"en_USA", ""},
      {"en_1", ""},
      {"en_U5", ""},
      {"zh_CN;q=1", ""},
      {"en US", ""},
  };
  // The locale is streamed so that a failure names its row, and EXPECT lets the rows after it
  // still run.
  for (const auto& c : cases) EXPECT_EQ(platform::languageTag(c.locale), c.tag) << c.locale;
}

TEST(LanguageTag, DesktopLanguageIsReadAsGettextReadsIt) {
  using Environment = std::map<std::string, std::string>;
  const struct {
    const char* what;
    // A variable left out of the map is unset, while one mapped to an empty string is set but
    // empty; the row with an empty LC_ALL needs that difference.
    Environment environment;
    const char* tag;
  } cases[] = {
      {"LANG", {{"LANG", "en_US.UTF-8"}}, "en-US"},
      {"LC_MESSAGES before LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, "de-DE"},
      {"LC_ALL before both", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "fr_FR"}}, "fr-FR"},
      {"an empty LC_ALL counts as unset", {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}}, "ja-JP"},
      {"LANGUAGE first", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_TW:zh:en"}}, "zh-TW"},
      {"LANGUAGE's first usable entry", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "C:x:fr"}}, "fr"},
      {"LANGUAGE with nothing usable", {{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", ":C"}}, "en-GB"},
      {"LANGUAGE ignored in the C locale", {{"LANG", "C"}, {"LANGUAGE", "de"}}, ""},
      {"LANGUAGE followed in C.UTF-8", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en_US:en"}}, "en-US"},
      {"C.UTF-8 alone", {{"LANG", "C.UTF-8"}}, ""},
      {"POSIX", {{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, ""},
      {"nothing set", {}, ""},
  };
  for (const auto& c : cases) {
    // Answers as getenv does, with null for a missing name. The pointer leads into this row's map,
    // so it stays valid while the row is checked.
    const auto variable = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(platform::desktopLanguageTag(variable), c.tag) << c.what;
  }
}

TEST(LanguageTag, PagesHearTheProgramsLanguageFirstAndTheDesktopsOnceAfter) {
  using Languages = std::vector<std::string>;
  EXPECT_EQ(platform::pageLanguages("zh-CN", "en-US"), (Languages{"zh-CN", "en-US"}));
  EXPECT_EQ(platform::pageLanguages("zh-CN", ""), (Languages{"zh-CN"}));
  EXPECT_EQ(platform::pageLanguages("zh-CN", "zh-CN"), (Languages{"zh-CN"}));
  // Case does not count in the comparison: zh-cn repeats zh-CN, so just the first spelling stays.
  EXPECT_EQ(platform::pageLanguages("zh-CN", "zh-cn"), (Languages{"zh-CN"}));
  // The same language in another region is no repeat, so both stay.
  EXPECT_EQ(platform::pageLanguages("zh-CN", "zh-TW"), (Languages{"zh-CN", "zh-TW"}));
}

}  // namespace
