/*
 * Prepares outside text by two separate routes. markupEscaped keeps the text and escapes its
 * special characters, while plainTitle repairs the UTF-8, filters it character by character and
 * trims the ends, without escaping markup.
 */
#include "platform/DisplayText.h"

#include <glib.h>

#include "platform/GLibPtr.h"

namespace platform {
namespace {

bool isBidiControl(gunichar c) {
  return c == 0x061C                       // Arabic letter mark
         || c == 0x200E || c == 0x200F     // left-to-right and right-to-left marks
         || (c >= 0x202A && c <= 0x202E)   // embeddings, overrides and their end
         || (c >= 0x2066 && c <= 0x2069)   // isolates and their end
         || (c >= 0x206A && c <= 0x206F);  // deprecated shaping and swapping controls
}

bool isBreak(gunichar c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string markupEscaped(std::string_view text) {
  const GCharPtr escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
  return escaped.get();
}

std::string plainTitle(const char* text) {
  const GCharPtr valid(g_utf8_make_valid(text ? text : "", -1));
  std::string result;
  for (const gchar* p = valid.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // Breaks are tested first because tabs and newlines are control characters too: the next
    // branch would drop them and join the words around them.
    if (isBreak(c)) {
      result += ' ';
    } else if (!g_unichar_iscntrl(c) && !isBidiControl(c)) {
      result.append(p, g_utf8_next_char(p) - p);
    }
  }
  const auto first = result.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // " a\tb " is " a b " by now: first is 1 and the last non-space 3, so 3 characters stay, "a b".
  return result.substr(first, result.find_last_not_of(' ') - first + 1);
}

}  // namespace platform
