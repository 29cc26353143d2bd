// Inputs that once broke a loader (a crash, a sanitizer report, a hang) live in
// tests/data/regressions; each must now load or be refused with a clean Error. The sanitize
// preset runs these under AddressSanitizer and UndefinedBehaviorSanitizer, where the old faults
// show.
#include "base/error.h"
#include "sources/gif_loader.h"
#include "sources/video_loader.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    {"narrow_picture.m2v", Outcome::Loads,
     "swscale wrote past the end of a picture narrower than its blocks of 16 pixels"},
    {"fuzzed_mp4_heap_overrun.mp4", Outcome::Refused,
     "the video fuzzer found its heap damaged on this input, after an earlier input's "
     "conversion had written past a picture (narrow_picture.m2v shows that alone)"},
};

fs::path regressions_dir() { return testing_support::test_data_dir() / "regressions"; }

bool is_gif(const fs::path& path) { return path.extension() == ".gif"; }

void load(const fs::path& path, FrameList& frames)
{
    if (is_gif(path))
        testing_support::keep_gif(path, frames);
    else
        testing_support::keep_video(path, 10.0, 100, 50, frames);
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

// Both are mid grey (Y = U = V = 128), which BT.601 limited range, the default for a stream that
// names no known matrix, shows as 130 in every channel.
TEST(LoaderRegressions, MpegTwoCasesDecodeToMidGreyEverywhere)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    const struct {
        const char* file;
        Size size;
    } cases[] = {{"unknown_colour_matrix.m2v", {16, 16}}, {"narrow_picture.m2v", {10, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        FrameList frames;
        testing_support::keep_video(regressions_dir() / c.file, 10.0, 100, 50, frames);
        ASSERT_FALSE(frames.empty());
        for (const FramePtr& frame : frames) {
            ASSERT_EQ(frame->image.size(), c.size);
            for (int y = 0; y < c.size.height; ++y)
                for (int x = 0; x < c.size.width; ++x) {
                    const Rgba pixel = frame->image.pixels()->pixel(x, y);
                    ASSERT_TRUE(std::abs(pixel.r - 130) <= 2 && pixel.g == pixel.r &&
                                pixel.b == pixel.r && pixel.a == 255)
                        << "pixel " << x << "," << y << " is " << int(pixel.r) << ","
                        << int(pixel.g) << "," << int(pixel.b) << "," << int(pixel.a);
                }
        }
    }
}

} // namespace
} // namespace vantelle
