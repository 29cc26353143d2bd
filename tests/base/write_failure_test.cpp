/*
 * Checks the cause phrases that why_file_not_written and why_folder_not_created give for a path
 * and an error code. A temporary folder holds a real file, so what the file system shows, such as
 * a missing parent or a folder or file in the way, can override the code. Other codes map to fixed
 * phrases, unknown codes fall back to the system's message, and an empty code gets a generic
 * phrase.
 */
#include "base/write_failure.h"

#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

using testing_support::TempFolder;

// Causes the tests cannot bring about for real (they run as root, which may write anywhere, and
// on a disk with room), given as the error the system would report.
TEST(WhyFileNotWritten, NamesTheCauseTheSystemReports)
{
    TempFolder temp;
    // The file is created before the table, so rows naming atlas find an existing file, and atlas
    // / "a.png" runs into it as a non-folder.
    std::ofstream(temp.path() / "atlas.png") << "old";
    const std::filesystem::path atlas = temp.path() / "atlas.png";
    struct Row {
        std::errc error;
        std::filesystem::path path;
        std::string cause;
    };
    // Permission denied on a path with a missing parent reports the missing folder, and on the
    // temporary folder itself reports a folder in the way, so the path is examined before the code
    // is trusted.
    const Row table[] = {
        {std::errc::permission_denied, atlas, "the folder is not writable"},
        {std::errc::permission_denied, temp.path() / "new.png", "the folder is not writable"},
        {std::errc::operation_not_permitted, atlas, "the folder is not writable"},
        {std::errc::read_only_file_system, atlas, "the disk is read-only"},
        {std::errc::no_space_on_device, atlas, "the disk is full"},
        {std::errc::file_too_large, atlas, "the file is larger than the disk's file system allows"},
        {std::errc::io_error, atlas, "the disk reported an error"},
        {std::errc::filename_too_long, atlas, "the name is too long for the file system"},
        // What the file system shows outweighs a vaguer code.
        {std::errc::permission_denied, temp.path() / "absent" / "a.png",
         "the folder does not exist"},
        {std::errc::permission_denied, temp.path(), "a folder of that name is in the way"},
        {std::errc::not_a_directory, atlas / "a.png", atlas.string() + " is a file, not a folder"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.cause);
        EXPECT_EQ(why_file_not_written(r.path, std::make_error_code(r.error)), r.cause);
    }
    // Anything else in the system's own words; no code at all in plain ones.
    const std::error_code busy = std::make_error_code(std::errc::too_many_files_open);
    EXPECT_EQ(why_file_not_written(atlas, busy), busy.message());
    // A default error_code holds no error, so it gets a plain phrase instead of an empty system
    // message.
    EXPECT_EQ(why_file_not_written(atlas, {}), "the disk refused the data");
}

TEST(WhyFolderNotCreated, NamesWhatIsInTheWay)
{
    TempFolder temp;
    std::ofstream(temp.path() / "blocker") << "file";
    const std::filesystem::path blocker = temp.path() / "blocker";
    struct Row {
        std::errc error;
        std::filesystem::path folder;
        std::string cause;
    };
    // For permission denied while creating a/b, the phrase names temp.path(), not the missing a,
    // as the folder that is not writable.
    const Row table[] = {
        {std::errc::file_exists, blocker, "a file of that name is in the way"},
        {std::errc::not_a_directory, blocker / "a" / "b",
         blocker.string() + " is a file, not a folder"},
        {std::errc::permission_denied, temp.path() / "a" / "b",
         "the folder " + temp.path().string() + " is not writable"},
        {std::errc::filename_too_long, temp.path() / "a",
         "the name is too long for the file system"},
        {std::errc::read_only_file_system, temp.path() / "a", "the disk is read-only"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.cause);
        EXPECT_EQ(why_folder_not_created(r.folder, std::make_error_code(r.error)), r.cause);
    }
}

} // namespace
} // namespace vantelle
