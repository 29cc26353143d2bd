/*
 * Spools piped standard input into a file in a fresh temporary folder, so the loaders can open it
 * by path. The constructor reads 64 KiB chunks and names the file from the first chunk. It
 * registers the file for removal on a signal, works out a byte limit from the cap and the folder's
 * free space, and streams chunks to the file until input ends. Any throw inside the constructor
 * removes the folder before rethrowing, because no destructor runs for an object whose constructor
 * threw.
 */
#include "cli/spooled_input.h"

#include "base/error.h"
#include "base/path_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <istream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace vantelle {
namespace {

// Whole GiB are used only when the size is an exact multiple; otherwise MiB rounded down. So 2 <<
// 30 gives "2 GiB", and 300 MiB plus one byte gives "300 MiB".
std::string size_text(std::uintmax_t bytes)
{
    constexpr std::uintmax_t MIB = std::uintmax_t{1} << 20;
    if (bytes >= (MIB << 10) && bytes % (MIB << 10) == 0)
        return std::to_string(bytes / (MIB << 10)) + " GiB";
    if (bytes >= MIB)
        return std::to_string(bytes / MIB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// A folder of our own under the temporary folder: created here, so no other program's file is
// ever written or removed.
std::filesystem::path fresh_folder()
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error)
        throw Error("Could not find the system's temporary folder to hold standard input: " +
                    error.message() + ".");
    std::random_device random;
    // Up to 16 random names are tried. create_directory returns false for a name that already
    // exists, so an existing folder is never taken over. The final message carries the error of
    // the last attempt only.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[48];
        std::snprintf(name, sizeof name, "vantelle-stdin-%08x%04x", random(), random() & 0xFFFF);
        const std::filesystem::path folder = temporary / name;
        if (std::filesystem::create_directory(folder, error))
            return folder;
    }
    throw Error("Could not make a folder in " + path_to_utf8(temporary) +
                " to hold standard input" + (error ? ": " + error.message() : std::string()) + ".");
}

bool starts_as_gif(std::string_view head)
{
    return head.substr(0, 6) == "GIF87a" || head.substr(0, 6) == "GIF89a";
}

} // namespace

SpooledInput::SpooledInput(std::istream& in, std::uintmax_t cap) : folder_(fresh_folder())
{
    try {
        std::array<char, 1 << 16> buffer{};
        in.read(buffer.data(), buffer.size());
        // The first chunk is read before the file is named, because the name depends on its first
        // six bytes.
        std::uintmax_t total = static_cast<std::uintmax_t>(in.gcount());
        if (total == 0)
            throw Error(in.bad() ? "standard input could not be read"
                                 : "standard input is empty; pipe a GIF or video into it, or give "
                                   "the file's path");
        file_ = folder_ / (starts_as_gif({buffer.data(), total}) ? "stdin.gif" : "stdin");
        on_signal_ = std::make_unique<RemovedOnSignal>(file_);

        std::error_code error;
        const std::filesystem::space_info space = std::filesystem::space(folder_, error);
        // spare is the free space minus the reserve, or 0 when the query fails or the reserve is
        // larger. For example, 1 GiB available leaves 768 MiB spare, which is below the 2 GiB cap.
        // The limit is then 768 MiB and the refusal names the temporary folder. When the query
        // fails, the cap alone applies.
        const std::uintmax_t spare = error || space.available <= SPOOLED_INPUT_RESERVE
                                         ? 0
                                         : space.available - SPOOLED_INPUT_RESERVE;
        const bool room_limits = !error && spare < cap;
        const std::uintmax_t limit = room_limits ? spare : cap;
        const auto refuse_size = [&] {
            throw Error(room_limits
                            ? "standard input holds more than the " + size_text(limit) +
                                  " the temporary folder " + path_to_utf8(folder_.parent_path()) +
                                  " can spare; free some space there, or save the input to a "
                                  "file and give its path"
                            : "standard input holds more than " + size_text(limit) +
                                  ", more than is taken from a pipe; save it to a file and give "
                                  "its path");
        };

        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        for (;;) {
            // total counts every byte read so far, and it is checked before the write. So the
            // chunk that crosses the limit is never written.
            if (total > limit)
                refuse_size();
            out.write(buffer.data(), in.gcount());
            if (!out)
                throw Error("Could not write standard input to the temporary folder " +
                            path_to_utf8(folder_.parent_path()) +
                            "; free some space there, or save the input to a file and give its "
                            "path");
            // A failed stream means the last read hit the end of input or an error. Its partial
            // chunk has already been written above.
            if (!in)
                break;
            in.read(buffer.data(), buffer.size());
            total += static_cast<std::uintmax_t>(in.gcount());
        }
        // Reaching end of input sets only eof and fail; bad marks a read that broke.
        if (in.bad())
            throw Error("standard input could not be read to its end");
        // close flushes the last buffered bytes, and a flush failure shows only in this check.
        out.close();
        if (!out)
            throw Error("Could not write standard input to the temporary folder " +
                        path_to_utf8(folder_.parent_path()) +
                        "; free some space there, or save the input to a file and give its path");
    } catch (...) {
        remove_files();
        throw;
    }
}

SpooledInput::~SpooledInput() { remove_files(); }

void SpooledInput::remove_files() noexcept
{
    std::error_code ignored;
    // Errors are ignored so this can run from the destructor and the catch. The signal
    // registration is dropped after the folder is gone.
    std::filesystem::remove_all(folder_, ignored);
    on_signal_.reset();
}

} // namespace vantelle
