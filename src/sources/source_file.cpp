/*
 * Checks and reads source files before a decoder touches them. require_regular_source first
 * classifies the path by its status without opening it, throwing a plain-worded Error for folders,
 * pipes, devices and missing files. Only when the path is a regular file does it open a probe
 * stream, so that an open failure is reported with its errno cause. why_unreadable turns common
 * error codes into sentences. read_source_file loads a whole file into bytes, reporting open,
 * size, memory and read failures under the caller's name.
 */
#include "sources/source_file.h"

#include "base/error.h"
#include "base/path_text.h"

#include <cerrno>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

// The status error in the user's words: the common causes get a sentence of their own.
std::string why_unreadable(const std::error_code& error)
{
    // An error_code compared with an errc matches through its portable condition, so the system's
    // own code for a missing file matches here too.
    if (error == std::errc::no_such_file_or_directory)
        return "the file does not exist (it may have been moved, renamed or deleted)";
    if (error == std::errc::permission_denied)
        return "permission denied";
    if (error == std::errc::not_a_directory)
        return "a part of its path is a file, not a folder";
    if (error == std::errc::filename_too_long)
        return "its name is too long for the file system";
    return error.message();
}

} // namespace

void require_regular_source(const std::filesystem::path& path)
{
    // filename() is empty for a path that ends in a separator, so the whole path is named then.
    const std::string name = path_to_utf8(path.filename().empty() ? path : path.filename());
    std::error_code error;
    // Follows symbolic links; with an error_code a failure shows up as not_found or none instead
    // of an exception.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    switch (status.type()) {
    case std::filesystem::file_type::regular: break;
    case std::filesystem::file_type::directory:
        throw Error(name + " is a folder, not a GIF or video file.");
    case std::filesystem::file_type::fifo:
        throw Error(name + " is a pipe, not a file, and cannot be read as a GIF or video.");
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        throw Error(name + " is a device, not a file, and cannot be read as a GIF or video.");
    case std::filesystem::file_type::not_found:
        // not_found can arrive without an error code set, so a missing-file code stands in for the
        // message.
        throw Error(
            "Could not open " + name + ": " +
            why_unreadable(error ? error
                                 : std::make_error_code(std::errc::no_such_file_or_directory)) +
            ".");
    // none means the status could not be found out at all; `error` holds why.
    case std::filesystem::file_type::none:
        throw Error("Could not open " + name + ": " + why_unreadable(error) + ".");
    // Sockets, unknown types and the rest.
    default: throw Error(name + " is not a regular file and cannot be read as a GIF or video.");
    }
    // A regular file opens at once; what stops it (permissions, a lock on Windows) is the cause
    // the user needs, which the decoders' own opening would not name.
    errno = 0;
    // errno is cleared just before, so a value left by an earlier call is not taken as the cause;
    // the stream need not set errno, hence the fallback text for zero.
    const std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        const int cause = errno;
        throw Error("Could not open " + name + ": " +
                    (cause != 0 ? why_unreadable(std::error_code(cause, std::generic_category()))
                                : std::string("the system refused to open it")) +
                    ".");
    }
}

std::vector<std::uint8_t> read_source_file(const std::filesystem::path& path,
                                           const std::string& name)
{
    // Opening at the end lets tellg give the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw Error("Could not open the file: " + name);
    const std::streamoff size = in.tellg();
    if (size < 0)
        throw Error("Could not read the file: " + name);
    std::vector<std::uint8_t> bytes;
    try {
        // A size too large to allocate throws bad_alloc, which becomes a memory Error.
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to read the file: " + name);
    }
    in.seekg(0);
    // Fails if fewer than `size` bytes arrive, as when the file shrank after its size was taken.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw Error("Could not read the file: " + name);
    return bytes;
}

} // namespace vantelle
