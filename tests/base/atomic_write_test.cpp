/*
 * Tests write_file_atomically, which writes into a hidden temporary file beside the target and
 * only then takes the target's place, together with the helpers for those temporaries. Success is
 * checked by content and by a sorted folder listing that must show nothing but the targets.
 * Failures must leave the old file byte for byte and the listing unchanged, with an Error reading
 * "Could not write <target>: <reason>". The temporary's name must satisfy is_temporary_file_name,
 * and remove_stale_temporaries deletes only those that belong to the named targets and are older
 * than a given age.
 */
#include "base/atomic_write.h"

#include "base/error.h"
#include "support/full_disk.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::FullDiskAfter;
using testing_support::read_file_bytes;
using testing_support::TempFolder;

// Lists every entry below folder, recursively and relative to it, sorted so comparisons do not
// depend on the order the directory iterator yields.
std::vector<std::filesystem::path> folder_listing(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNothingBeside)
{
    TempFolder temp;
    // A non-ASCII name, and old content longer than the new, so leftover bytes would show if the
    // file were not wholly replaced.
    const std::filesystem::path target = temp.path() / u8"r\u00e9cent \U0001F39E.json";
    std::ofstream(target, std::ios::binary) << "a longer old content than the new one";

    // The explicit length 7 keeps the embedded NUL and the trailing x; the CR LF pair must come
    // back unchanged, so no text-mode translation may happen.
    write_file_atomically(target, std::string_view("new\r\n\0x", 7));
    EXPECT_EQ(read_file_bytes(target), std::string("new\r\n\0x", 7));

    // This overload takes a callback that writes into a stream instead of a ready string.
    write_file_atomically(temp.path() / "fresh.txt",
                          [](std::ostream& out) { out << "made " << 2 << " parts"; });
    EXPECT_EQ(read_file_bytes(temp.path() / "fresh.txt"), "made 2 parts");
    // Only the two targets remain, so no temporary survived either write.
    EXPECT_EQ(folder_listing(temp.path()),
              (std::vector<std::filesystem::path>{"fresh.txt", target.filename()}));
}

TEST(WriteFileAtomically, AFailureKeepsTheOldFileAndNamesTheTarget)
{
    struct Row {
        const char* what;
        std::filesystem::path target; // relative to the temporary folder
        std::function<void(std::ostream&)> write;
        const char* reason;
    };
    const auto half_then_full_disk = [](std::ostream& out) {
        out << "[\n  \"half";
        throw std::runtime_error("disk full");
    };
    const auto fine = [](std::ostream& out) { out << "new"; };
    // A writer's std::runtime_error or Error text becomes the reason; the other rows fail before
    // any content lands, on a folder in the way, a missing parent, a file used as a folder, or a
    // name of over 300 characters.
    const Row table[] = {
        {"writer fails halfway", "list.json", half_then_full_disk, "disk full"},
        {"writer throws our own error", "list.json",
         [](std::ostream& out) {
             out << "x";
             throw Error("no room");
         },
         "no room"},
        {"folder in the way", "folder", fine, "a folder of that name is in the way"},
        {"missing folder", std::filesystem::path("absent") / "list.json", fine,
         "the folder does not exist"},
        {"a file where a folder should be", std::filesystem::path("list.json") / "inner.json", fine,
         "list.json is a file, not a folder"},
        {"name too long", std::string(300, 'n') + ".json", fine,
         "the name is too long for the file system"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // Each row gets a fresh folder holding list.json and a subfolder, so one row's failure
        // cannot leak into the next.
        TempFolder temp;
        std::ofstream(temp.path() / "list.json", std::ios::binary) << "old, whole";
        std::filesystem::create_directory(temp.path() / "folder");
        const auto before = folder_listing(temp.path());
        const std::filesystem::path target = temp.path() / r.target;
        try {
            write_file_atomically(target, r.write);
            ADD_FAILURE() << "no Error thrown";
        } catch (const Error& e) {
            const std::string message = e.what();
            // rfind at 0 checks that the message starts with the full target path; the reason is
            // then searched anywhere in it.
            EXPECT_EQ(message.rfind("Could not write " + target.string() + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(r.reason), std::string::npos) << message;
        }
        EXPECT_EQ(read_file_bytes(temp.path() / "list.json"), "old, whole");
        EXPECT_EQ(folder_listing(temp.path()), before);
    }
}

TEST(WriteFileAtomically, AForeignExceptionPassesThroughWithoutLeavingTheTemporaryFile)
{
    TempFolder temp;
    std::ofstream(temp.path() / "keep.txt", std::ios::binary) << "kept";
    // A thrown int is not turned into Error but propagates as is, and the partial temporary is
    // still removed.
    EXPECT_THROW(write_file_atomically(temp.path() / "keep.txt",
                                       [](std::ostream& out) {
                                           out << "partial";
                                           throw 42;
                                       }),
                 int);
    EXPECT_EQ(read_file_bytes(temp.path() / "keep.txt"), "kept");
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{"keep.txt"}));
}

TEST(WriteFileAtomically, ADiskThatFillsHalfwayKeepsTheOldFile)
{
    TempFolder temp;
    const std::filesystem::path target = temp.path() / "atlas.png";
    std::ofstream(target, std::ios::binary) << "the old atlas, whole";
    // Several blocks of the stream's buffer, so the disk fills after some were handed over.
    const std::string big(300000, 'x');
    for (const std::streamsize room : {0, 1000, 200000}) {
        SCOPED_TRACE(room);
        // full.writer() is handed in as the writer underneath, accepting room bytes and refusing
        // the rest; with 0, 1000 and 200000 the disk fills before, early in, or deep into the
        // 300000-byte write.
        FullDiskAfter full(room);
        try {
            write_file_atomically(
                target, [&](std::ostream& out) { out << big; }, full.writer());
            ADD_FAILURE() << "no Error thrown";
        } catch (const Error& e) {
            // The whole message is compared, so the full disk must be reported even though the
            // callback never checks its stream.
            EXPECT_EQ(std::string(e.what()),
                      "Could not write " + target.string() + ": the disk is full.");
        }
        EXPECT_EQ(read_file_bytes(target), "the old atlas, whole");
        EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{"atlas.png"}));
    }
    // A writer that stops at the first refused byte still reports the disk, not itself.
    FullDiskAfter full(10);
    try {
        write_file_atomically(
            target,
            [&](std::ostream& out) {
                out << big << std::flush;
                // This callback notices the bad stream after the flush and throws its own Error,
                // yet the message must still name the full disk, so the disk failure takes
                // precedence over the writer's text.
                if (!out)
                    throw Error("the stream went bad");
            },
            full.writer());
        ADD_FAILURE() << "no Error thrown";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("the disk is full"), std::string::npos) << e.what();
    }
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{"atlas.png"}));
}

TEST(WriteFileAtomically, LeavesAReadOnlyFileAlone)
{
    TempFolder temp;
    const std::filesystem::path target = temp.path() / "atlas.png";
    std::ofstream(target, std::ios::binary) << "protected";
    // Only owner read is left, so the write must be refused with the read-only reason instead of
    // replacing the file.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    try {
        write_file_atomically(target, "new");
        ADD_FAILURE() << "no Error thrown";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not write " + target.string() + ": the file in the way is read-only.");
    }
    EXPECT_EQ(read_file_bytes(target), "protected");
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{"atlas.png"}));
    // Full permissions are restored before temp goes out of scope.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

TEST(WriteFileAtomically, ANameNearTheLimitStillFindsRoomForItsTemporary)
{
    // 250 bytes fit the usual 255-byte limit of a name; the temporary beside it must not need
    // more than that.
    TempFolder temp;
    // 246 letters plus .png make 250 bytes; the temporary stays within the limit because at most
    // 64 characters of the target name go into it, as the next test's table shows.
    const std::filesystem::path target = temp.path() / (std::string(246, 'n') + ".png");
    write_file_atomically(target, "whole");
    EXPECT_EQ(read_file_bytes(target), "whole");
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{target.filename()}));
}

TEST(TemporaryFileName, IsHiddenAndCannotBeTakenForOutput)
{
    const std::string long_name(100, 'n');
    struct Row {
        std::string name;
        bool temporary;
    };
    // The accepted form is a dot, at most 64 characters of the target name, a dot, a 12-character
    // lower-case tag and .vantelle-partial; 65 name characters, upper case, an 11-character tag,
    // no leading dot, an empty name part or anything after the suffix all fail.
    const Row table[] = {
        {".walk_sl_atlas_1024x1024.png.0123456789ab.vantelle-partial", true},
        {"." + long_name.substr(0, 64) + ".0123456789ab.vantelle-partial", true},
        {"." + long_name.substr(0, 65) + ".0123456789ab.vantelle-partial", false},
        {".walk.png.0123456789AB.vantelle-partial", false}, // the program writes lower case
        {".walk.png.0123456789a.vantelle-partial", false},
        {"walk.png.0123456789ab.vantelle-partial", false}, // not hidden
        {"..0123456789ab.vantelle-partial", false},        // no name part
        {".walk.png.0123456789ab.vantelle-partial.png", false},
        {"walk_sl_atlas_1024x1024.png", false},
        {".vantelle-partial", false},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_temporary_file_name(r.name), r.temporary);
    }
}

TEST(RemoveStaleTemporaries, RemovesOnlyOldLeftoversOfTheNamedFiles)
{
    TempFolder temp;
    // Creates a file and dates its last write time back by age on the file system's own clock.
    const auto make = [&](const std::string& name, std::chrono::minutes age) {
        const std::filesystem::path path = temp.path() / name;
        std::ofstream(path, std::ios::binary) << "partial";
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
    };
    const std::string long_name = std::string(80, 'n') + ".png";
    make(".walk.png.0123456789ab.vantelle-partial", std::chrono::minutes(30)); // goes
    make(".walk.png.ba9876543210.vantelle-partial", std::chrono::minutes(1));  // still written
    make(".run.png.0123456789ab.vantelle-partial", std::chrono::minutes(30));  // another file's
    make("." + long_name.substr(0, 64) + ".0123456789ab.vantelle-partial",
         std::chrono::minutes(30));                  // goes
    make(".walk.png.old", std::chrono::minutes(30)); // not ours
    make("walk.png", std::chrono::minutes(30));
    // With a ten-minute limit, only the 30-minute leftovers of walk.png and of long_name go, the
    // latter matched through its name cut to 64 characters; the one-minute temporary counts as
    // still being written, and run.png's stays because run.png is not named.
    remove_stale_temporaries({temp.path() / "walk.png", temp.path() / long_name},
                             std::chrono::minutes(10));
    EXPECT_EQ(folder_listing(temp.path()),
              (std::vector<std::filesystem::path>{".run.png.0123456789ab.vantelle-partial",
                                                  ".walk.png.ba9876543210.vantelle-partial",
                                                  ".walk.png.old", "walk.png"}));
}

TEST(WriteFileAtomically, TheTemporaryIsRecognisableWhileTheWriteRuns)
{
    TempFolder temp;
    const std::filesystem::path target = temp.path() / "walk_basic_loop.lsl";
    std::vector<std::filesystem::path> seen;
    // The listing is taken from inside the callback, after a flush, while the write is still under
    // way.
    write_file_atomically(target, [&](std::ostream& out) {
        out << "text" << std::flush;
        seen = folder_listing(temp.path());
    });
    // A fresh target does not exist yet during the write, so the temporary is the folder's only
    // entry, and its name starts with a dot, the target name and another dot.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(is_temporary_file_name(seen[0].string())) << seen[0];
    EXPECT_EQ(seen[0].string().rfind(".walk_basic_loop.lsl.", 0), 0u) << seen[0];
    // Once the call returns, the temporary is gone and only the target is listed.
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{target.filename()}));
}

} // namespace
} // namespace vantelle
