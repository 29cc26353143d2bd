#include "base/atomic_write.h"

#include "base/error.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempFolder;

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
    const std::filesystem::path target = temp.path() / u8"r\u00e9cent \U0001F39E.json";
    std::ofstream(target, std::ios::binary) << "a longer old content than the new one";

    write_file_atomically(target, std::string_view("new\r\n\0x", 7));
    EXPECT_EQ(read_file_bytes(target), std::string("new\r\n\0x", 7));

    write_file_atomically(temp.path() / "fresh.txt",
                          [](std::ostream& out) { out << "made " << 2 << " parts"; });
    EXPECT_EQ(read_file_bytes(temp.path() / "fresh.txt"), "made 2 parts");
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
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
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
            EXPECT_NE(message.find(target.string()), std::string::npos) << message;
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
    EXPECT_THROW(write_file_atomically(temp.path() / "keep.txt",
                                       [](std::ostream& out) {
                                           out << "partial";
                                           throw 42;
                                       }),
                 int);
    EXPECT_EQ(read_file_bytes(temp.path() / "keep.txt"), "kept");
    EXPECT_EQ(folder_listing(temp.path()), (std::vector<std::filesystem::path>{"keep.txt"}));
}

} // namespace
} // namespace vantelle
