#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

namespace vantelle {

// Replaces `path` with what `write` puts into the stream, or leaves the file as it was: the data
// goes to a new file beside it first, which is renamed over it only once complete. Throws Error,
// naming the file, when the file cannot be written or `write` throws; no temporary file remains.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(std::ostream& out)>& write);

// The same for bytes that are all at hand.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace vantelle
