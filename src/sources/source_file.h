#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// Makes sure `path` names a regular file that can be opened for reading, before a decoder opens
// it: opening a named pipe waits for a writer that may never come, and a folder or a device holds
// no picture whatever its name ends with. Symbolic links are followed. Throws Error naming what
// the path is instead, or why the file cannot be read. The file is opened only once its status
// (which never blocks to read) shows a regular file.
void require_regular_source(const std::filesystem::path& path);

// The whole content of the file at `path`, opened by its path (Unicode names on every system).
// Throws Error naming `name` when it cannot be opened, read or held in memory.
std::vector<std::uint8_t> read_source_file(const std::filesystem::path& path,
                                           const std::string& name);

} // namespace vantelle
