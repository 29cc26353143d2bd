#pragma once

#include <filesystem>

namespace vantelle {

// Makes sure `path` names a regular file that can be opened for reading, before a decoder opens
// it: opening a named pipe waits for a writer that may never come, and a folder or a device holds
// no picture whatever its name ends with. Symbolic links are followed. Throws Error naming what
// the path is instead, or why the file cannot be read. The file is opened only once its status
// (which never blocks to read) shows a regular file.
void require_regular_source(const std::filesystem::path& path);

} // namespace vantelle
