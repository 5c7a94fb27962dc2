#pragma once
// Text that comes from outside (a web page) on its way into the desktop's own text: window titles
// and markup that another program renders.
#include <string>
#include <string_view>

namespace platform {

// `text` with Pango/HTML markup's special characters escaped, so that a program that reads
// markup shows it as it is.
std::string markupEscaped(std::string_view text);

// `text` as one line of plain text for a window title: control characters and the invisible
// controls of bidirectional text (embeddings, overrides, isolates, direction marks) removed, so
// that a title cannot reorder or hide what the desktop shows around it; line and paragraph breaks
// and tabs become spaces; spaces at both ends dropped. Invalid UTF-8 is replaced; null is empty.
std::string plainTitle(const char* text);

}  // namespace platform
