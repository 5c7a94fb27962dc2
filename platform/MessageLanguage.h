#pragma once
// The language of the texts the libraries show for the program: GTK's dialogs (file chooser,
// print dialog) and the web engine's (form validation, file inputs, its dialogs' buttons) come
// from their gettext catalogues, which follow LANGUAGE and the message locale.
#include <gio/gio.h>

namespace platform {

// Makes `language` (a gettext language, "zh_CN") the first choice of every library in this
// process and in the processes it starts (the web engine's), whatever the desktop's language.
// Call first thing, before the toolkit starts and before any thread does.
void useMessageLanguage(const char* language);

// Gives a program started for the user (the default browser, the file manager) the desktop's own
// language settings, as this program was started with, instead of the ones above.
void keepDesktopLanguage(GAppLaunchContext* context);

}  // namespace platform
