#include "base/atomic_write.h"

#include "base/error.h"
#include "base/path_text.h"
#include "base/write_failure.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

constexpr std::string_view TEMPORARY_SUFFIX = ".vantelle-partial";
constexpr std::size_t TOKEN_DIGITS = 12;
// Long enough to tell which file a leftover was meant to become, short enough that a final
// name close to the file system's limit still leaves room for the rest of the temporary name.
constexpr std::size_t NAME_PART_LIMIT = 64;

// The start of the final name that goes into its temporary's name, cut between characters.
std::string name_part(const std::filesystem::path& path)
{
    const std::string name = path_to_utf8(path.filename());
    if (name.size() <= NAME_PART_LIMIT)
        return name;
    std::size_t cut = NAME_PART_LIMIT;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// A name no other writer picks: the random part keeps two writers of one file apart.
std::filesystem::path temporary_path_beside(const std::filesystem::path& path)
{
    std::random_device seed;
    std::mt19937_64 bits((std::uint64_t{seed()} << 32) ^ seed());
    // Appended, not "." + name_part(path): GCC 12 at -O3 warns falsely on that form (-Wrestrict).
    std::string prefix = ".";
    prefix += name_part(path);
    prefix += '.';
    for (;;) {
        std::string token;
        std::uint64_t value = bits();
        for (std::size_t i = 0; i < TOKEN_DIGITS; ++i, value >>= 4)
            token += "0123456789abcdef"[value & 0xF];
        const std::filesystem::path candidate =
            path.parent_path() / path_from_utf8(prefix + token + std::string(TEMPORARY_SUFFIX));
        std::error_code error;
        // An error here comes back when the file is opened, with a better message.
        if (!std::filesystem::exists(candidate, error) || error)
            return candidate;
    }
}

// The name of the final file a temporary of this name was meant to become, as far as its name
// keeps it; empty for any other name.
std::string_view name_part_of_temporary(std::string_view file_name)
{
    const std::size_t fixed = 1 + 1 + TOKEN_DIGITS + TEMPORARY_SUFFIX.size();
    if (file_name.size() <= fixed || file_name.front() != '.' ||
        !file_name.ends_with(TEMPORARY_SUFFIX))
        return {};
    const std::string_view token =
        file_name.substr(file_name.size() - TEMPORARY_SUFFIX.size() - TOKEN_DIGITS, TOKEN_DIGITS);
    const std::size_t part_size = file_name.size() - fixed;
    if (part_size > NAME_PART_LIMIT || file_name[1 + part_size] != '.' ||
        !std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return {};
    return file_name.substr(1, part_size);
}

// What the system said about the call that just failed; empty when it said nothing.
std::error_code last_system_error()
{
    return errno != 0 ? std::error_code(errno, std::generic_category()) : std::error_code();
}

// Collects the stream's bytes into blocks and hands each to the file through the byte writer,
// keeping the first failure's cause: a std::filebuf only says that it failed.
class CheckedFileBuffer final : public std::streambuf {
public:
    CheckedFileBuffer(std::streambuf& file, const FileByteWriter& writer)
        : file_(file), writer_(writer), buffer_(std::size_t{1} << 16)
    {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    // Why the file refused bytes; empty while it took all of them.
    std::error_code error() const { return error_; }

protected:
    int_type overflow(int_type c) override
    {
        if (!hand_over())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return hand_over() ? 0 : -1; }

private:
    bool hand_over()
    {
        if (failed_)
            return false;
        const std::streamsize size = pptr() - pbase();
        if (size > 0) {
            errno = 0;
            if (writer_(file_, pbase(), size) != size) {
                failed_ = true;
                error_ = last_system_error();
                return false;
            }
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    std::streambuf& file_;
    const FileByteWriter& writer_;
    std::vector<char> buffer_;
    bool failed_ = false;
    std::error_code error_;
};

} // namespace

std::streamsize hand_to_file(std::streambuf& file, const char* data, std::streamsize size)
{
    return file.sputn(data, size);
}

void write_file_atomically(const std::filesystem::path& path,
                           const std::function<void(std::ostream& out)>& write,
                           const FileByteWriter& writer)
{
    const std::string name = path_to_utf8(path);
    if (!path.has_filename())
        throw Error("Could not write " + name + ": the path names no file.");
    const auto fail = [&](std::error_code error) {
        throw Error("Could not write " + name + ": " + why_file_not_written(path, error) + ".");
    };
    // A rename would replace a read-only file on POSIX systems, where Windows refuses; it stays
    // on every system, as its owner asked.
    if (is_read_only_file(path))
        fail(std::make_error_code(std::errc::permission_denied));
#if defined(_WIN32)
    // Windows' file systems hold names of at most 255 UTF-16 units, and libstdc++'s rename there
    // reports every refusal but access denied as an input/output error, so the cause is named
    // before the write.
    if (path.filename().native().size() > 255)
        fail(std::make_error_code(std::errc::filename_too_long));
#endif

    const std::filesystem::path temporary = temporary_path_beside(path);
    std::filebuf file;
    // Unbuffered: the checked buffer in front hands over whole blocks, and each failure shows
    // where it happens.
    file.pubsetbuf(nullptr, 0);
    errno = 0;
    if (!file.open(temporary, std::ios::out | std::ios::binary | std::ios::trunc))
        fail(last_system_error());
    const auto discard = [&] {
        file.close();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    };

    std::error_code failure;
    {
        CheckedFileBuffer buffer(file, writer);
        std::ostream out(&buffer);
        try {
            write(out);
        } catch (const std::exception& e) {
            discard();
            // A writer that stops because the disk refused its bytes tells less than the disk.
            if (buffer.error())
                fail(buffer.error());
            throw Error("Could not write " + name + ": " + e.what() + ".");
        } catch (...) {
            discard();
            throw;
        }
        out.flush();
        failure = buffer.error();
        if (!failure && !out)
            failure = std::make_error_code(std::errc::io_error);
    }
    // Closing hands the data to the operating system, so a crash of the program after this point
    // cannot lose it; surviving a power cut as well would need fsync or FlushFileBuffers.
    errno = 0;
    if (!file.close() && !failure)
        failure = last_system_error();
    if (failure) {
        discard();
        fail(failure);
    }

    // rename replaces the target in one step on POSIX systems. On Windows, MSVC's library and
    // libstdc++ since GCC 10.3 call MoveFileExW with MOVEFILE_REPLACE_EXISTING, which replaces it
    // too (older libstdc++ used _wrename, which refuses an existing target); Windows refuses
    // while another program holds the target open without sharing deletion, and the old file
    // then stays as it was.
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        discard();
        fail(error);
    }
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           const FileByteWriter& writer)
{
    write_file_atomically(
        path,
        [bytes](std::ostream& out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        },
        writer);
}

bool is_temporary_file_name(std::string_view file_name)
{
    return !name_part_of_temporary(file_name).empty();
}

void remove_stale_temporaries(const std::vector<std::filesystem::path>& paths,
                              std::chrono::seconds quiet_for)
{
    std::map<std::filesystem::path, std::set<std::string>> parts_by_folder;
    for (const std::filesystem::path& path : paths)
        parts_by_folder[path.parent_path()].insert(name_part(path));
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& [folder, parts] : parts_by_folder) {
        std::error_code error;
        std::filesystem::directory_iterator entries(
            folder.empty() ? std::filesystem::path(".") : folder, error);
        for (; !error && entries != std::filesystem::directory_iterator();
             entries.increment(error)) {
            const std::filesystem::path& entry = entries->path();
            const std::string file_name = path_to_utf8(entry.filename());
            if (!parts.contains(std::string(name_part_of_temporary(file_name))))
                continue;
            std::error_code ignored;
            const auto written = std::filesystem::last_write_time(entry, ignored);
            if (!ignored && entries->is_regular_file(ignored) && now - written > quiet_for)
                std::filesystem::remove(entry, ignored);
        }
    }
}

} // namespace vantelle
