#pragma once
// Text that comes from outside (a web page, a file anyone could write) on its way into the
// desktop's own text: window titles, notifications, markup that another program renders, and the
// log. Whatever a page sends, what reaches the desktop is plain, bounded and in the order it reads.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// At most this many characters of a page's text reach a title, a caption or a notification's
// summary, and a notification's body; a text cut short ends in "…".
inline constexpr std::size_t kTitleChars = 256;
inline constexpr std::size_t kBodyChars = 1024;

// `text` with Pango/HTML markup's special characters escaped, so that a program that reads
// markup shows it as it is.
std::string markupEscaped(std::string_view text);

// `text` as one line of plain text for a window title: control characters and the invisible
// controls of bidirectional text (embeddings, overrides, isolates, direction marks) removed, so
// that a title cannot reorder or hide what the desktop shows around it; line and paragraph breaks
// and tabs become spaces; spaces at both ends dropped; cut to `maxChars` characters. Invalid UTF-8
// is replaced; null is empty.
std::string plainTitle(const char* text, std::size_t maxChars = kTitleChars);

// The same for text of several lines (a notification's body): line and paragraph breaks stay, as
// "\n"; tabs become spaces; white space at both ends dropped; cut to `maxChars` characters.
std::string plainText(const char* text, std::size_t maxChars = kBodyChars);

// Outside text for a log line: printable ASCII only (anything else '?'), without the login of an
// address ("user:password@host" is logged as "***@host"), cut to `maxChars` characters.
std::string forLog(std::string_view text, std::size_t maxChars = 60);

}  // namespace platform
