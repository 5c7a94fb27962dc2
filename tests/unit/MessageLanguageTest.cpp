// The libraries' texts in the program's language whatever the desktop's locale, and the desktop's
// own language for the programs started for the user. Each case runs in a fresh process started
// with the desktop's environment, since the locale and the environment belong to the process.
#include <fontconfig/fontconfig.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/GLibPtr.h"
#include "platform/GObjectPtr.h"
#include "platform/MessageLanguage.h"

namespace {

const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL",     "LANG",         "LC_CTYPE",       "LC_NUMERIC",
                                        "LC_TIME",  "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",
                                        "LC_NAME",  "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
                                        "FC_LANG"};

struct Variable {
  const char* name;
  const char* value;
};

struct Case {
  const char* what;
  std::vector<Variable> desktop;  // the locale variables the program is started with
  const char* ctype;              // the character locale, which stays the desktop's
  const char* tag;                // the desktop's language as pages may hear it
  const char* fontLanguage;       // FC_LANG for the engine's processes
  // Fontconfig's default language in the program's own process: the desktop's, never the engine's
  // (read from the character locale, which is C where the desktop's locale is not installed).
  const char* ownFontLanguage;
};

// A message of each library as the program's users must read it, and that library's catalogue.
struct Text {
  const char* domain;
  const char* original;
  const char* translated;
};
const Text kTexts[] = {
    {"gtk30", "_Cancel", "取消(_C)"},                        // GTK's dialogs
    {"WebKitGTK-4.1", "Fill out this field", "填写此字段"},  // the web engine's pages
};

// Runs in the fresh process; a failure is one line on stderr and the exit code 1.
[[noreturn]] void checkIn(const Case& c) {
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  };
  auto translationsFollow = [&](const char* when) {
    for (const Text& text : kTexts) {
      bind_textdomain_codeset(text.domain, "UTF-8");  // as each library does for its own catalogue
      const std::string got = dgettext(text.domain, text.original);
      if (got != text.translated) fail(std::string(when) + ": \"" + text.original + "\" reads \"" + got + "\"");
    }
  };
  platform::useMessageLanguage("zh_CN");
  platform::useFontLanguage("zh-cn");
  translationsFollow("in the program");
  // Read from the environment the process was started with, whatever the program set since.
  if (platform::desktopLanguageTag() != c.tag)
    fail("the desktop's language reads \"" + platform::desktopLanguageTag() + "\"");
  {  // This process's fontconfig keeps the desktop's default language.
    FcStrSet* languages = FcGetDefaultLangs();
    FcStrList* list = FcStrListCreate(languages);
    const FcChar8* first = FcStrListNext(list);
    const std::string own = first ? reinterpret_cast<const char*>(first) : "";
    FcStrListDone(list);
    FcStrSetDestroy(languages);
    if (own != c.ownFontLanguage) fail("this process's own font language became " + own);
  }
  const char* fontLanguage = g_getenv("FC_LANG");
  if (g_strcmp0(fontLanguage, c.fontLanguage) != 0)
    fail(std::string("FC_LANG is ") + (fontLanguage ? fontLanguage : "unset"));
  const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
  if (ctype != c.ctype) fail("the character locale became " + ctype);
  // The toolkit sets the locale from the environment again, as the engine's processes do at their start.
  if (!std::setlocale(LC_ALL, "")) fail("the environment names a locale that does not exist");
  translationsFollow("from the environment");

  {  // A program started for the user gets the desktop's variables back.
    const auto context = platform::adoptGObject(g_app_launch_context_new());
    platform::keepDesktopLanguage(context.get());
    const platform::GStrvPtr launched(g_app_launch_context_get_environment(context.get()));
    for (const char* name : kLocaleVariables) {
      const char* desktop = nullptr;
      for (const Variable& v : c.desktop)
        if (std::strcmp(v.name, name) == 0) desktop = v.value;
      const char* got = g_environ_getenv(launched.get(), name);
      if (g_strcmp0(got, desktop) != 0)
        fail(std::string("a launched program gets ") + name + "=" + (got ? got : "(none)") + " instead of " +
             (desktop ? desktop : "(none)"));
    }
  }  // freed here: exit leaves no scope
  std::exit(0);
}

TEST(MessageLanguage, LibrariesSpeakTheProgramsLanguageInEveryDesktopLocale) {
  // "threadsafe" starts each case's process afresh from the test program, with the environment below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"C", {{"LANG", "C"}}, "C", "", "zh-cn", "en"},
      {"POSIX everywhere", {{"LC_ALL", "POSIX"}, {"LANG", "C.UTF-8"}}, "C", "", "zh-cn", "en"},
      {"C messages only", {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "C"}}, "C.UTF-8", "", "zh-cn", "en"},
      {"C.UTF-8 with an English LANGUAGE",
       {{"LANG", "C.UTF-8"}, {"LANGUAGE", "en_US:en"}},
       "C.UTF-8",
       "en-US",
       "zh-cn",
       "en"},
      {"an English desktop", {{"LANG", "en_US.UTF-8"}}, "C", "en-US", "zh-cn", "en"},
      {"a locale that is not installed", {{"LANG", "xx_XX.UTF-8"}, {"LANGUAGE", "xx"}}, "C", "xx", "zh-cn", "en"},
      {"the user's own font language", {{"LANG", "C.UTF-8"}, {"FC_LANG", "ja"}}, "C.UTF-8", "", "ja", "ja"},
      {"nothing set", {}, "C", "", "zh-cn", "en"},
  };
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : kLocaleVariables)
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
  for (const Case& c : cases) {
    for (const char* name : kLocaleVariables) unsetenv(name);
    for (const Variable& v : c.desktop) setenv(v.name, v.value, 1);
    EXPECT_EXIT(checkIn(c), testing::ExitedWithCode(0), "") << c.what;
  }
  for (const char* name : kLocaleVariables) unsetenv(name);
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace
