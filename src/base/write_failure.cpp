#include "base/write_failure.h"

#include "base/path_text.h"

#include <optional>

namespace vantelle {
namespace {

std::filesystem::file_status status_of(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::status(path, ignored);
}

// The folder that holds `path`; a bare name lives in the working folder.
std::filesystem::path folder_of(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The nearest of `path` and the folders above it that exists; empty when none does.
std::filesystem::path nearest_existing(const std::filesystem::path& path)
{
    for (std::filesystem::path p = path; !p.empty(); p = p.parent_path()) {
        if (std::filesystem::exists(status_of(p)))
            return p;
        if (p == p.parent_path())
            break;
    }
    return {};
}

// "«x» is a file, not a folder" when the folder `folder`, or one on the way to it, is a file.
std::optional<std::string> file_on_the_way(const std::filesystem::path& folder)
{
    const std::filesystem::path existing = nearest_existing(folder);
    if (existing.empty() || std::filesystem::is_directory(status_of(existing)))
        return std::nullopt;
    return path_to_utf8(existing) + " is a file, not a folder";
}

// What the system's error says in a user's words, where it names a cause a user can act on.
std::optional<std::string> cause_of(std::error_code error)
{
    if (error == std::errc::filename_too_long)
        return "the name is too long for the file system";
    if (error == std::errc::read_only_file_system)
        return "the disk is read-only";
    if (error == std::errc::no_space_on_device)
        return "the disk is full";
    if (error == std::errc::file_too_large)
        return "the file is larger than the disk's file system allows";
    if (error == std::errc::io_error)
        return "the disk reported an error";
    return std::nullopt;
}

std::string system_words(std::error_code error)
{
    return error ? error.message() : std::string("the disk refused the data");
}

} // namespace

bool is_read_only_file(const std::filesystem::path& path)
{
    const std::filesystem::file_status status = status_of(path);
    using std::filesystem::perms;
    return std::filesystem::is_regular_file(status) &&
           (status.permissions() &
            (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

std::string why_file_not_written(const std::filesystem::path& path, std::error_code error)
{
    // Checked first: the status checks below would follow the too-long name into other errors.
    if (error == std::errc::filename_too_long)
        return *cause_of(error);
    if (std::filesystem::is_directory(status_of(path)))
        return "a folder of that name is in the way";
    const std::filesystem::path folder = folder_of(path);
    if (!std::filesystem::is_directory(status_of(folder)))
        return file_on_the_way(folder).value_or("the folder does not exist");
    if (is_read_only_file(path))
        return "the file in the way is read-only";
    if (const std::optional<std::string> cause = cause_of(error))
        return *cause;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "the folder is not writable";
    return system_words(error);
}

std::string why_folder_not_created(const std::filesystem::path& folder, std::error_code error)
{
    if (error == std::errc::filename_too_long)
        return *cause_of(error);
    const std::filesystem::file_status status = status_of(folder);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        return "a file of that name is in the way";
    if (const std::optional<std::string> in_the_way = file_on_the_way(folder))
        return *in_the_way;
    if (const std::optional<std::string> cause = cause_of(error))
        return *cause;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
        const std::filesystem::path above = nearest_existing(folder);
        return above.empty() ? std::string("the folder above it is not writable")
                             : "the folder " + path_to_utf8(above) + " is not writable";
    }
    return system_words(error);
}

} // namespace vantelle
