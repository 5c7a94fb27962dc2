#include "platform/MessageLanguage.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <clocale>
#include <cstring>
#include <vector>

#include "platform/GLibPtr.h"
#include "platform/LanguageTag.h"
#include "platform/Log.h"

namespace platform {
namespace {

struct Category {
  int id;
  const char* name;
};
constexpr Category kCategories[] = {
    {LC_CTYPE, "LC_CTYPE"},
    {LC_NUMERIC, "LC_NUMERIC"},
    {LC_TIME, "LC_TIME"},
    {LC_COLLATE, "LC_COLLATE"},
    {LC_MONETARY, "LC_MONETARY"},
    {LC_MESSAGES, "LC_MESSAGES"},
    {LC_PAPER, "LC_PAPER"},
    {LC_NAME, "LC_NAME"},
    {LC_ADDRESS, "LC_ADDRESS"},
    {LC_TELEPHONE, "LC_TELEPHONE"},
    {LC_MEASUREMENT, "LC_MEASUREMENT"},
    {LC_IDENTIFICATION, "LC_IDENTIFICATION"},
};

// A locale in which gettext ignores LANGUAGE and shows the programs' original (English) texts.
bool ignoresLanguage(const char* locale) {
  return !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// The UTF-8 variant of the C locale: it has no texts of its own, so gettext follows LANGUAGE.
// Debian ships it with libc itself (libc-bin, /usr/lib/locale/C.utf8): no locale to generate.
constexpr const char* kNeutralMessages = "C.UTF-8";

// The environment the program was started with, as the kernel keeps it: the desktop's own
// settings, before this program changed its variables. Null where it cannot be read.
GStrvPtr startedEnvironment() {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents("/proc/self/environ", &contents, &length, nullptr)) return nullptr;
  const GCharPtr owned(contents);
  std::vector<gchar*> entries;
  for (gchar* entry = contents; entry < contents + length; entry += std::strlen(entry) + 1) entries.push_back(entry);
  entries.push_back(nullptr);
  return GStrvPtr(g_strdupv(entries.data()));
}

}  // namespace

void useMessageLanguage(const char* language) {
  g_setenv("LANGUAGE", language, TRUE);
  std::setlocale(LC_ALL, "");
  if (!ignoresLanguage(std::setlocale(LC_MESSAGES, nullptr))) return;
  // The desktop runs in the C locale (LANG=C, or a locale that is not installed): gettext would
  // ignore LANGUAGE there. Messages take the neutral locale instead; the other categories stay.
  if (!std::setlocale(LC_MESSAGES, kNeutralMessages)) {
    logWarning("no %s locale: the toolkit's own texts stay in English", kNeutralMessages);
    return;
  }
  // The toolkit sets the locale again from the environment at its start, and the web engine's
  // processes take theirs from it: it names this process's locale category by category.
  g_unsetenv("LC_ALL");
  for (const Category& category : kCategories) g_setenv(category.name, std::setlocale(category.id, nullptr), TRUE);
}

void useFontLanguage(const char* language) {
  // Fontconfig reads its default once per process, at the first lookup: read here before the
  // variable changes, this process's stays the desktop's; the engine's processes start with it.
  FcStrSetDestroy(FcGetDefaultLangs());
  g_setenv("FC_LANG", language, FALSE);
}

std::string desktopLanguageTag() {
  const GStrvPtr started = startedEnvironment();
  if (!started) return "";
  return desktopLanguageTag([&started](const char* name) { return g_environ_getenv(started.get(), name); });
}

void keepDesktopLanguage(GAppLaunchContext* context) {
  const GStrvPtr started = startedEnvironment();
  if (!started) return;
  auto restore = [&](const char* name) {
    if (const gchar* value = g_environ_getenv(started.get(), name))
      g_app_launch_context_setenv(context, name, value);
    else
      g_app_launch_context_unsetenv(context, name);
  };
  restore("LANGUAGE");
  restore("LC_ALL");
  restore("LANG");
  restore("FC_LANG");
  for (const Category& category : kCategories) restore(category.name);
}

}  // namespace platform
