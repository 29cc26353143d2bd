#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace vantelle {

// How many loaded files the program remembers across runs.
inline constexpr std::size_t MAX_RECENT_FILES = 10;

// The window's RECENT_PATH: ".vantelle_recent.json" in the user's home folder, or an empty path,
// which reads as no list and is never written, when the system names no home folder.
std::filesystem::path recent_files_path();

// The paths of the recent-files file that exist now, in file order, at most MAX_RECENT_FILES.
// A missing, unreadable or damaged file, or one holding anything but a JSON array of texts,
// gives an empty list; nothing is reported, and the file is left as it is.
std::vector<std::filesystem::path> load_recent_files(const std::filesystem::path& file);

// `recent` after a successful load of `path`: `path` first, every entry of the same text
// removed, at most MAX_RECENT_FILES. Entries that differ only in spelling both stay.
std::vector<std::filesystem::path> with_recent_file(std::vector<std::filesystem::path> recent,
                                                    const std::filesystem::path& path);

// Replaces `file` with the first MAX_RECENT_FILES entries as pretty-printed, ASCII-only JSON.
// Never throws: the list is a nicety, so a failure leaves the old file and is not reported.
void save_recent_files(const std::filesystem::path& file,
                       const std::vector<std::filesystem::path>& recent);

} // namespace vantelle
