#include "platform/DisplayText.h"

#include <glib.h>

#include "platform/GLibPtr.h"

namespace platform {
namespace {

constexpr const char* kEllipsis = "…";

bool isBidiControl(gunichar c) {
  return c == 0x061C                       // Arabic letter mark
         || c == 0x200E || c == 0x200F     // left-to-right and right-to-left marks
         || (c >= 0x202A && c <= 0x202E)   // embeddings, overrides and their end
         || (c >= 0x2066 && c <= 0x2069)   // isolates and their end
         || (c >= 0x206A && c <= 0x206F);  // deprecated shaping and swapping controls
}

bool isLineBreak(gunichar c) {
  return c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The characters of `text` the desktop may show, breaks as `lineBreak` (tabs as spaces), trimmed
// of `blank` at both ends and cut to `maxChars` characters.
std::string cleaned(const char* text, char lineBreak, std::string_view blank, std::size_t maxChars) {
  if (maxChars == 0) return {};
  const GCharPtr valid(g_utf8_make_valid(text ? text : "", -1));
  std::string result;
  std::size_t chars = 0;
  // Read on until the text is one character past its bound with that character shown, so that
  // blanks at its end, which go, never make a cut.
  for (const gchar* p = valid.get(); *p && !(chars > maxChars && blank.find(result.back()) == blank.npos);
       p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const bool crlf = c == '\r' && p[1] == '\n';
    if (crlf || isBidiControl(c) || (g_unichar_iscntrl(c) && c != '\t' && !isLineBreak(c))) continue;
    if (c == '\t')
      result += ' ';
    else if (isLineBreak(c))
      result += lineBreak;
    else
      result.append(p, g_utf8_next_char(p) - p);
    if (chars == 0 && blank.find(result.back()) != blank.npos) {
      result.clear();  // blanks at the start go
      continue;
    }
    ++chars;
  }
  auto trimEnd = [&] {
    const auto last = result.find_last_not_of(blank);
    result.erase(last == std::string::npos ? 0 : last + 1);
  };
  trimEnd();
  if (static_cast<std::size_t>(g_utf8_strlen(result.c_str(), -1)) <= maxChars) return result;
  result.erase(g_utf8_offset_to_pointer(result.c_str(), static_cast<glong>(maxChars - 1)) - result.c_str());
  trimEnd();
  return result.append(kEllipsis);
}

}  // namespace

std::string markupEscaped(std::string_view text) {
  const GCharPtr escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
  return escaped.get();
}

std::string plainTitle(const char* text, std::size_t maxChars) {
  return cleaned(text, ' ', " ", maxChars);
}

std::string plainText(const char* text, std::size_t maxChars) {
  return cleaned(text, '\n', " \n", maxChars);
}

std::string forLog(std::string_view text, std::size_t maxChars) {
  std::string shown(text);
  // A login before the host of an address, or before the host of a bare "user:password@host".
  const std::size_t at = shown.rfind('@');
  if (at != std::string::npos) {
    const std::size_t scheme = shown.rfind("://", at);
    const std::size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    if (shown.find('/', from) >= at) shown.replace(from, at - from, "***");
  }
  for (char& c : shown)
    if (!g_ascii_isprint(c)) c = '?';
  return shown.size() > maxChars ? shown.substr(0, maxChars) + "..." : shown;
}

}  // namespace platform
