#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <ios>
#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace vantelle {

// Hands `size` bytes to `file` and returns how many it took; fewer is a failure whose cause is in
// errno. Every write of write_file_atomically goes through one: the file's own unless a caller
// gives another (tests fake a disk that fills up halfway).
using FileByteWriter =
    std::function<std::streamsize(std::streambuf& file, const char* data, std::streamsize size)>;
std::streamsize hand_to_file(std::streambuf& file, const char* data, std::streamsize size);

// Replaces `path` with what `write` puts into the stream, or leaves the file as it was: the data
// goes to a hidden temporary file beside it first (see is_temporary_file_name), which is renamed
// over it only once complete and closed, so a program killed at any moment leaves the old file
// or the new one whole under the name. Refuses to replace a read-only file. Throws Error naming
// the file and the cause when it cannot be written or `write` throws; no temporary file remains.
void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(std::ostream& out)>& write,
                           const FileByteWriter& writer = hand_to_file);

// The same for bytes that are all at hand.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           const FileByteWriter& writer = hand_to_file);

// Whether `file_name` has the form of the temporary files write_file_atomically makes:
// ".«up to 64 bytes of the final name».«12 hex digits».vantelle-partial". Nothing the program
// writes for keeps ends that way, and the leading dot hides them where the system hides such
// names.
bool is_temporary_file_name(std::string_view file_name);

// Removes the temporary files that writes of `paths` left behind when their program died before
// renaming them, unless written to within `quiet_for`: a younger one may belong to a write that
// is still running. Failures to remove are ignored; a leftover file is hidden and harmless.
void remove_stale_temporaries(const std::vector<std::filesystem::path>& paths,
                              std::chrono::seconds quiet_for);

} // namespace vantelle
