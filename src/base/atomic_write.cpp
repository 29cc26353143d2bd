#include "base/atomic_write.h"

#include "base/error.h"
#include "base/path_text.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

// A name no other writer picks: the target's name keeps the file recognisable should the
// program die before it is renamed, the random part keeps two writers of one file apart.
std::filesystem::path temporary_path_beside(const std::filesystem::path& path)
{
    std::random_device seed;
    std::mt19937_64 bits(
        (std::uint64_t{seed()} << 32) ^ seed() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (;;) {
        std::filesystem::path candidate = path;
        candidate += "." + std::to_string(bits() % 1000000000000) + ".tmp";
        std::error_code error;
        // An error here comes back when the file is opened, with a better message.
        if (!std::filesystem::exists(candidate, error) || error)
            return candidate;
    }
}

// Why a temporary file could not be created next to `path`, as far as the file system tells.
std::string why_not_creatable(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return "the folder does not exist";
    return "the folder is not writable";
}

} // namespace

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(std::ostream& out)>& write)
{
    const std::string name = path_to_utf8(path);
    if (!path.has_filename())
        throw Error("Could not write " + name + ": the path names no file.");
    const std::filesystem::path temporary = temporary_path_beside(path);
    const auto fail = [&](const std::string& reason) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw Error("Could not write " + name + ": " + reason + ".");
    };

    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("Could not write " + name + ": " + why_not_creatable(path) + ".");
    try {
        write(out);
    } catch (const std::exception& e) {
        out.close();
        fail(e.what());
    } catch (...) {
        out.close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw;
    }
    // Closing hands the data to the operating system, so a crash of the program after this point
    // cannot lose it; surviving a power cut as well would need fsync or FlushFileBuffers.
    out.flush();
    out.close();
    if (!out)
        fail("the disk refused the data");

    // rename replaces the target in one step on POSIX systems. On Windows, MSVC's library and
    // libstdc++ since GCC 10.3 call MoveFileExW with MOVEFILE_REPLACE_EXISTING, which replaces it
    // too (older libstdc++ used _wrename, which refuses an existing target); Windows refuses
    // while another program holds the target open without sharing deletion, and the old file
    // then stays as it was.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fail(std::filesystem::is_directory(path, ignored)
                 ? std::string("a folder of that name is in the way")
                 : error.message());
    }
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes)
{
    write_file_atomically(path, [bytes](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    });
}

} // namespace vantelle
