#pragma once
// The languages the program tells web pages (navigator.language, Accept-Language), as BCP 47 tags
// made from the POSIX locale names the desktop uses.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A POSIX locale name ("en_US.UTF-8", "sr_RS@latin", "zh_CN") as a BCP 47 language tag ("en-US",
// "sr-Latn-RS", "zh-CN"); "" for the C and POSIX locales and for a name no valid tag comes from.
std::string languageTag(std::string_view locale);

// The desktop's message language as a tag, read as gettext reads it: LC_ALL, LC_MESSAGES or LANG
// names the locale; unless that is C, the first usable entry of LANGUAGE comes before it. ""
// where the desktop names no language. `variable` gives an environment variable's value or null.
std::string desktopLanguageTag(const std::function<const char*(const char* name)>& variable);

// What pages are told the user reads, in order: the program's own language, then the desktop's
// where that is a different one, so a site without the first still speaks the user's language.
std::vector<std::string> pageLanguages(const std::string& program, const std::string& desktop);

}  // namespace platform
