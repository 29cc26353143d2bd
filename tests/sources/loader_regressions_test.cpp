// Inputs that once broke a loader (a crash, a sanitizer report, a hang) live in
// tests/data/regressions; each must now load or be refused with a clean Error. The sanitize
// preset runs these under AddressSanitizer and UndefinedBehaviorSanitizer, where the old faults
// show.
#include "base/error.h"
#include "sources/gif_loader.h"
#include "sources/video_loader.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace vantelle {
namespace {

namespace fs = std::filesystem;

enum class Outcome { Loads, Refused };

struct Regression {
    const char* file;
    Outcome outcome;
    const char* what; // why it is here
};

const Regression REGRESSIONS[] = {
    {"unknown_colour_matrix.m2v", Outcome::Loads,
     "a colour matrix number no standard assigns was read as FFmpeg's enumeration"},
};

fs::path regressions_dir() { return testing_support::test_data_dir() / "regressions"; }

bool is_gif(const fs::path& path) { return path.extension() == ".gif"; }

void load(const fs::path& path, FrameList& frames)
{
    if (is_gif(path))
        decode_gif(path, frames);
    else
        decode_video(path, 10.0, 100, 50, frames);
}

TEST(LoaderRegressions, EachInputLoadsOrIsRefusedCleanly)
{
    for (const Regression& regression : REGRESSIONS) {
        SCOPED_TRACE(std::string(regression.file) + ": " + regression.what);
        const fs::path path = regressions_dir() / regression.file;
        ASSERT_TRUE(fs::is_regular_file(path));
        if (!is_gif(path) && !video_decoding_available())
            continue;
        FrameList frames;
        if (regression.outcome == Outcome::Loads) {
            EXPECT_NO_THROW(load(path, frames));
            EXPECT_FALSE(frames.empty());
        } else {
            EXPECT_THROW(load(path, frames), Error);
        }
    }
}

// A case kept in the folder but missing from the table would never run.
TEST(LoaderRegressions, EveryKeptInputIsInTheTable)
{
    std::set<std::string> listed;
    for (const Regression& regression : REGRESSIONS)
        listed.insert(regression.file);
    for (const fs::directory_entry& entry : fs::directory_iterator(regressions_dir())) {
        const fs::path name = entry.path().filename();
        const std::string extension = name.extension().string();
        if (extension == ".c" || extension == ".sh" || extension == ".md")
            continue; // how a case was made, not a case
        EXPECT_TRUE(listed.count(name.string())) << name << " is not in REGRESSIONS";
    }
}

TEST(LoaderRegressions, UnknownColourMatrixDecodesWithTheDefaultColours)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    FrameList frames;
    decode_video(regressions_dir() / "unknown_colour_matrix.m2v", 10.0, 100, 50, frames);
    ASSERT_FALSE(frames.empty());
    // Mid grey (Y = U = V = 128) in BT.601 limited range, as a stream that declares no matrix.
    const Rgba pixel = frames.front()->image.pixel(8, 8);
    EXPECT_NEAR(pixel.r, 130, 2);
    EXPECT_EQ(pixel.r, pixel.g);
    EXPECT_EQ(pixel.g, pixel.b);
}

} // namespace
} // namespace vantelle
