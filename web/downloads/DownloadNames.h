#pragma once
// Names of downloaded files: what a server suggests is made a single file name that the folder's
// file system takes (most take 255 bytes of UTF-8), keeping the extension, so that the save dialog
// never starts with a name it refuses; second downloads of a name get "report (1).xlsx" as in a web
// browser; the data is written to a temporary name beside the target.
#include <cstddef>
#include <string>
#include <string_view>

namespace web {

inline constexpr std::size_t kNameMaxBytes = 255;

// A file name for the suggested one: path separators and control characters become "_", invalid
// UTF-8 is repaired, an empty name (or "." / "..") becomes "download", and a name over maxBytes is
// cut at a character boundary before its extension.
std::string safeFileName(std::string_view suggested, std::size_t maxBytes = kNameMaxBytes);

// The nth other name for a file name (n >= 1): "report (n).xlsx", within maxBytes.
std::string numberedFileName(std::string_view name, int n, std::size_t maxBytes = kNameMaxBytes);

// The longest start of `text` of at most maxBytes that ends on a character boundary.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// WebKit writes a download to its destination's name plus this and renames it once complete.
inline constexpr std::string_view kEngineDownloadSuffix = ".wkdownload";

// A free name for the temporary file beside `target` ("report.txt.part", "report.txt.1.part", ...),
// shortened when the target's own name leaves no room for the suffix and the engine's own.
std::string partialPathFor(const std::string& target, std::size_t maxBytes = kNameMaxBytes);

// The folder and the file name of a path.
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

// The most bytes a file name may have in this folder (255 where the system does not say).
std::size_t nameMaxBytes(const std::string& folder);

}  // namespace web
