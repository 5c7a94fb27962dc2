/*
 * Turns POSIX locale names into BCP 47 tags and orders the languages pages are told. languageTag
 * cuts a name into language, region and modifier and reassembles them, giving "" for what it
 * cannot use; desktopLanguageTag relies on that "" to skip entries of LANGUAGE. The environment is
 * read only through the caller's callback.
 */
#include "platform/LanguageTag.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace platform {
namespace {

// False for empty text. The cast is needed because the <cctype> functions are undefined for
// negative char values.
bool allOf(std::string_view text, int (*is)(int)) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [is](char c) { return is(static_cast<unsigned char>(c)); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// glibc's modifiers that name a script or a variant; the others (euro, ...) say nothing of the language.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kScripts{
    {{"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"devanagari", "Deva"}, {"arabic", "Arab"}}};
constexpr std::string_view kVariants[] = {"valencia"};

}  // namespace

std::string languageTag(std::string_view locale) {
  std::string_view modifier;
  // The modifier ends the name, so it goes before the codeset is cut: "sr_RS.UTF-8@latin" leaves
  // "sr_RS".
  if (const auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  locale = locale.substr(0, locale.find('.'));  // the codeset
  std::string_view language = locale.substr(0, locale.find_first_of("_-"));
  std::string_view region = language.size() < locale.size() ? locale.substr(language.size() + 1) : "";
  // Two or three letters (ISO 639), which also leaves out "C" and "POSIX".
  if (language.size() < 2 || language.size() > 3 || !allOf(language, std::isalpha)) return "";
  std::string tag = lower(language);
  // A tag has its script before the region and its variant after it, hence two loops:
  // "ca_ES@valencia" gives "ca-ES-valencia".
  for (const auto& [name, script] : kScripts)
    if (modifier == name) tag.append("-").append(script);
  if (!region.empty()) {
    const bool letters = region.size() == 2 && allOf(region, std::isalpha);
    const bool digits = region.size() == 3 && allOf(region, std::isdigit);  // UN M.49 ("es_419")
    // An unusable region voids the whole name: "zh_Hans_CN" has the region "Hans_CN" and gives "".
    if (!letters && !digits) return "";
    tag.append("-").append(upper(region));
  }
  for (std::string_view variant : kVariants)
    if (modifier == variant) tag.append("-").append(variant);
  return tag;
}

std::string desktopLanguageTag(const std::function<const char*(const char* name)>& variable) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // Exact names only: "C.UTF-8" passes, so LANGUAGE still counts there.
  if (locale.empty() || locale == "C" || locale == "POSIX") return "";
  if (const char* list = variable("LANGUAGE")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      // For "C:de" the first entry gives "" and the loop goes on to "de".
      std::string tag = languageTag(rest.substr(0, colon));
      if (!tag.empty()) return tag;
      rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
  }
  return languageTag(locale);
}

std::vector<std::string> pageLanguages(const std::string& program, const std::string& desktop) {
  std::vector<std::string> languages{program};
  // Whole tags are compared, ignoring case: "en" and "en-US" both stay.
  if (!desktop.empty() && lower(desktop) != lower(program)) languages.push_back(desktop);
  return languages;
}

}  // namespace platform
