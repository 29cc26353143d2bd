/*
 * Checks SpooledInput, which copies a stream into a file in a folder of its own under the system
 * temporary folder and removes that folder when it is destroyed. The file is named stdin.gif when
 * the bytes start with a full GIF signature and stdin otherwise, so the four bytes GIF8 are not
 * enough. Empty input, or input over the given cap, is refused with an Error and leaves nothing
 * behind.
 */
#include "cli/spooled_input.h"

#include "base/error.h"
#include "support/private_temp_folder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;

TEST(SpooledInput, HoldsTheBytesUnderANameThatTellsAGifFromAVideo)
{
    struct Row {
        std::string bytes;
        const char* name;
    };
    const std::string big(200'000, '\x7f'); // several reads' worth
    // The video row is built with an explicit length of 12, because its leading zero bytes would
    // end a plain string literal's conversion.
    const Row table[] = {{"GIF89a\x01\x00rest", "stdin.gif"},
                         {"GIF87a", "stdin.gif"},
                         {std::string("\0\0\0\x20"
                                      "ftypisom",
                                      12) +
                              big,
                          "stdin"},
                         {"GIF8", "stdin"}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        // Declared outside the block so that the folder can still be checked after the object
        // holding it has been destroyed.
        std::filesystem::path folder;
        {
            std::istringstream in(r.bytes);
            const SpooledInput spooled(in);
            EXPECT_EQ(spooled.path().filename(), r.name);
            EXPECT_TRUE(read_file_bytes(spooled.path()) == r.bytes);
            folder = spooled.path().parent_path();
            // Windows names the temporary folder with a trailing separator, which goes.
            EXPECT_EQ(folder.parent_path(),
                      (std::filesystem::temp_directory_path() / "").parent_path());
        }
        EXPECT_FALSE(std::filesystem::exists(folder)) << "removed with the object";
    }
}

// A refused input leaves nothing behind in the temporary folder.
TEST(SpooledInput, RefusesEmptyAndOversizedInputLeavingNothing)
{
    const testing_support::PrivateTempFolder temporary;
    struct Row {
        std::string bytes;
        std::uintmax_t cap;
        const char* says;
    };
    const Row table[] = {
        {"", SPOOLED_INPUT_CAP, "standard input is empty"},
        {std::string(100'001, 'x'), 100'000, "standard input holds more than 100000 bytes"},
        {std::string(3 << 20, 'x'), 2 << 20, "standard input holds more than 2 MiB"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.says);
        std::istringstream in(r.bytes);
        try {
            const SpooledInput spooled(in, r.cap);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // rfind at position 0 only checks that the message starts with the expected text, so
            // more may follow it.
            EXPECT_EQ(std::string(e.what()).rfind(r.says, 0), 0u) << e.what();
        }
        EXPECT_TRUE(temporary.is_empty());
    }
}

} // namespace
} // namespace vantelle
