#pragma once
// The language of the texts the libraries show for the program: GTK's dialogs (file chooser,
// print dialog) and the web engine's (form validation, file inputs, its dialogs' buttons) come
// from their gettext catalogues, which follow LANGUAGE and the message locale.
#include <gio/gio.h>

#include <string>

namespace platform {

// Makes `language` (a gettext language, "zh_CN") the first choice of every library in this
// process and in the processes it starts (the web engine's), whatever the desktop's language.
// Call first thing, before the toolkit starts and before any thread does.
void useMessageLanguage(const char* language);

// Makes `language` (a fontconfig language, "zh-cn") the default of every font lookup in the
// engine's processes that names no language of its own: Chinese text of a page without `lang`
// falls back to that language's faces (Simplified Chinese forms of 门 直 骨, where an English
// desktop's default would pick Japanese ones), while `lang="ja"` text keeps its own. This process
// keeps the desktop's default, so its own lookups (web::PageFonts) find the desktop's faces. A
// value the user gave (FC_LANG) stays. Call before anything looks up a font.
void useFontLanguage(const char* language);

// The desktop's message language as a BCP 47 tag ("en-US"), from the environment the program was
// started with; "" where it names none (the C locale).
std::string desktopLanguageTag();

// Gives a program started for the user (the default browser, the file manager) the desktop's own
// language settings, as this program was started with, instead of the ones above.
void keepDesktopLanguage(GAppLaunchContext* context);

}  // namespace platform
