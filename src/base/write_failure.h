#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace vantelle {

// Why the file `path` could not be written, in words for its user (no full stop): what the file
// system shows now (a folder in the way, a missing folder, a read-only file) comes first, then
// what `error`, from the call that failed, says. `error` may be empty when the system gave none.
std::string why_file_not_written(const std::filesystem::path& path, std::error_code error);

// Whether `path` is a file whose permissions let nobody write it (on Windows: read-only).
bool is_read_only_file(const std::filesystem::path& path);

// The same for a folder that could not be created, with the folders above it.
std::string why_folder_not_created(const std::filesystem::path& folder, std::error_code error);

} // namespace vantelle
