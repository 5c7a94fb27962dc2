/*
 * Builds file names that fit a byte limit. safeFileName cleans a suggested name and
 * numberedFileName derives further ones from it; both split off the extension and let fitted
 * shorten what stands before it. The cuts go through utf8Prefix, so no character is left in
 * halves. Only partialPathFor looks for existing files, and it reserves nothing: its answer holds
 * for the moment of the call.
 */
#include "web/downloads/DownloadNames.h"

#include <glib.h>
#include <unistd.h>

#include "platform/GLibPtr.h"

namespace web {
namespace {

// Longer endings after the last dot are part of the name, not a file type.
constexpr std::size_t kMaxExtensionBytes = 32;

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && g_ascii_isspace(text.front())) text.remove_prefix(1);
  while (!text.empty() && g_ascii_isspace(text.back())) text.remove_suffix(1);
  return text;
}

bool endsWithTar(std::string_view stem) {
  // A bare ".tar" does not count, so ".tar.gz" splits into ".tar" and ".gz" and keeps a stem.
  return stem.size() > 4 && g_ascii_strncasecmp(stem.data() + stem.size() - 4, ".tar", 4) == 0;
}

// Splits "report.xlsx" into "report" and ".xlsx" ("data.tar.gz": "data", ".tar.gz"); a leading dot
// (".profile") or an over-long ending is no extension.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) return {name, {}};
  std::size_t start = dot;
  if (endsWithTar(name.substr(0, dot))) start = dot - 4;
  return {name.substr(0, start), name.substr(start)};
}

// `stem` + `middle` + `extension` cut to maxBytes: the stem gives way first.
std::string fitted(std::string_view stem, std::string_view middle, std::string_view extension, std::size_t maxBytes) {
  const std::size_t fixed = middle.size() + extension.size();
  // With no byte left for the stem the extension is dropped, or the name would be little more than
  // an ending.
  if (fixed >= maxBytes) return std::string(utf8Prefix(std::string(stem) + std::string(middle), maxBytes));
  // With maxBytes 20, " (1)" and ".xlsx" take 9 bytes, so the stem keeps at most 11.
  std::string name(utf8Prefix(stem, maxBytes - fixed));
  name.append(middle).append(extension);
  return name;
}

}  // namespace

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // The text is longer than maxBytes here, so text[end] can be read. "中文" (6 bytes) cut to 4 steps
  // back to 3 and gives "中".
  std::size_t end = maxBytes;
  // Back to the first byte of a character (continuation bytes are 10xxxxxx).
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string safeFileName(std::string_view suggested, std::size_t maxBytes) {
  // Repair can lengthen the name, as a bad byte becomes a three-byte character, so the limit is
  // checked only after it.
  const platform::GCharPtr valid(g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size())));
  const std::string_view trimmed = trimSpaces(valid.get());
  std::string cleaned;
  for (const gchar* p = trimmed.data(); p < trimmed.data() + trimmed.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == '/' || g_unichar_iscntrl(c))
      cleaned += '_';
    else
      cleaned.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  const std::string_view name = cleaned;
  if (name.empty() || name == "." || name == "..") return "download";
  if (name.size() <= maxBytes) return std::string(name);
  const auto [stem, extension] = splitExtension(name);
  return fitted(trimSpaces(stem), {}, extension, maxBytes);
}

std::string numberedFileName(std::string_view name, int n, std::size_t maxBytes) {
  const auto [stem, extension] = splitExtension(name);
  return fitted(stem, " (" + std::to_string(n) + ")", extension, maxBytes);
}

std::string partialPathFor(const std::string& target, std::size_t maxBytes) {
  const std::string folder = folderOf(target), name = fileNameOf(target);
  for (int n = 0;; ++n) {
    const std::string suffix = n == 0 ? ".part" : std::string(".").append(std::to_string(n)).append(".part");
    // For 255 bytes, ".part" (5) and the engine's suffix (11) leave 239 for the name; ".1.part"
    // leaves 237.
    const std::size_t room = maxBytes - suffix.size() - kEngineDownloadSuffix.size();
    const std::string candidate = folder + "/" + std::string(utf8Prefix(name, room)) + suffix;
    const std::string engines = candidate + std::string(kEngineDownloadSuffix);
    // Both names must be free, since the engine writes to the longer one first.
    if (!g_file_test(candidate.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(engines.c_str(), G_FILE_TEST_EXISTS))
      return candidate;
  }
}

std::size_t nameMaxBytes(const std::string& folder) {
  // pathconf gives -1 on an error or when there is no limit; both fall back to kNameMaxBytes,
  // which also caps larger answers.
  const long max = pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 && static_cast<std::size_t>(max) < kNameMaxBytes ? static_cast<std::size_t>(max) : kNameMaxBytes;
}

std::string folderOf(const std::string& path) {
  const platform::GCharPtr folder(g_path_get_dirname(path.c_str()));
  return folder.get();
}

std::string fileNameOf(const std::string& path) {
  const platform::GCharPtr name(g_path_get_basename(path.c_str()));
  return name.get();
}

}  // namespace web
