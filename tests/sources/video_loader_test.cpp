/*
 * Tests the video loader against fixture clips in which each frame is painted one colour that
 * encodes its source frame number, so reading one pixel shows which source picture an output frame
 * holds. Most tests call testing_support::keep_video, which decodes into a FrameList, or
 * pass_video, which hands each picture to a callback and keeps only the frame records. Both take a
 * path, a sampling rate, a frame duration in milliseconds, a frame cap and the list to append to.
 * Some tests write clips at run time with FFmpeg's command-line tool or write_png_clip, and skip
 * when those tools, or video decoding itself, are unavailable.
 */
#include "sources/video_loader.h"

#include "base/error.h"
#include "frames/frame_memory.h"
#include "frames/passed_picture.h"
#include "support/ffmpeg_tool.h"
#include "support/frame_sinks.h"
#include "support/image_art.h"
#include "support/test_paths.h"
#include "video_clip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::DisplayTransform;
using testing_support::ffmpeg_tool_unavailable;
using testing_support::image_from_art;
using testing_support::run_ffmpeg_tool;
using testing_support::TempFolder;
using testing_support::test_data_dir;
using testing_support::write_png_clip;

// Fixture clips live in the "video" folder under the test data directory.
std::filesystem::path video_fixture(const char* name) { return test_data_dir() / "video" / name; }

// The fixtures paint their frame N in one colour that names it: red (N mod reds) * red_step,
// green (N / reds) * 25, blue 128.
struct FrameColours {
    // How many red levels come before green takes its next step of 25.
    int reds;
    // Red added per level, so level k is painted with red k * red_step.
    int red_step;
};
// For colours_25fps, frame 7 has red (7 mod 5) * 60 = 120 and green (7 / 5) * 25 = 25.
constexpr FrameColours COLOURS_25FPS{5, 60};
constexpr FrameColours BFRAMES_30FPS{10, 25};

// N, or -1 when the pixel is no clean frame colour (a blend, a wrong conversion).
int source_frame_number(Rgba c, FrameColours colours = COLOURS_25FPS)
{
    // Rounds red to the nearest level: r = 118 with a step of 60 gives 1.97, which rounds to level
    // 2.
    const int red_step = static_cast<int>(std::lround(c.r / double(colours.red_step)));
    const int green_step = static_cast<int>(std::lround(c.g / 25.0));
    // Each channel may drift up to 8 from its ideal value, which absorbs codec error. A red level
    // at or past `reds` is no colour that any frame uses.
    if (std::abs(c.r - red_step * colours.red_step) > 8 || std::abs(c.g - green_step * 25) > 8 ||
        std::abs(c.b - 128) > 8 || red_step >= colours.reds)
        return -1;
    // For example, red level 2 and green level 1 with five reds give frame 2 + 5 * 1 = 7.
    return red_step + colours.reds * green_step;
}

// Reads one pixel, (16, 12), from each frame in order; -1 entries mark frames whose colour matches
// no source frame.
std::vector<int> source_frame_numbers(const FrameList& frames, FrameColours colours = COLOURS_25FPS)
{
    std::vector<int> numbers;
    for (const FramePtr& frame : frames)
        numbers.push_back(source_frame_number(frame->image.pixels()->pixel(16, 12), colours));
    return numbers;
}

// Checks every frame's size and duration. It also checks that original_index equals the frame's
// position, so indices count from 0 within this list.
void expect_numbered_opaque_frames(const FrameList& frames, Size size, int duration_ms)
{
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        const SourceFrame& frame = *frames[i];
        ASSERT_EQ(frame.image.size(), size);
        EXPECT_EQ(frame.duration_ms, duration_ms);
        EXPECT_EQ(frame.original_index, static_cast<int>(i));
        // Every fourth byte starting at byte 3 is the alpha of a 4-byte RGBA pixel; all of them
        // must be 255.
        const std::uint8_t* pixel = frame.image.pixels()->data();
        for (std::size_t b = 3; b < frame.image.byte_size(); b += 4)
            ASSERT_EQ(pixel[b], 255) << "byte " << b;
    }
}

// Expands to an if statement whose body is GTEST_SKIP, so a test ends early when the build has no
// video decoding. Callers supply the closing semicolon.
#define SKIP_WITHOUT_VIDEO()                                                                       \
    if (!video_decoding_available())                                                               \
    GTEST_SKIP() << "built without video decoding"

TEST(DecodeVideo, SamplesTheFramesFfmpegsFpsFilterPicks)
{
    SKIP_WITHOUT_VIDEO();
    // The expected pictures are those `ffmpeg -i colours_25fps.mp4 -vf fps=R` outputs: tick n
    // shows the last source frame whose time, rounded to the nearest tick, is not after n.
    std::vector<int> every_frame_twice;
    // At 50 a second the 2 s clip gives 100 ticks, and each 40 ms source frame covers two 20 ms
    // ticks: 0, 0, 1, 1, ...
    for (int n = 0; n < 100; ++n)
        every_frame_twice.push_back(n / 2);
    struct Row {
        double rate;
        int duration_ms;
        std::vector<int> expected;
    };
    // Worked example at 10 fps: ticks are 100 ms and source frames are 40 ms apart. Frames at 0,
    // 40 and 80 ms round to ticks 0, 0 and 1, so tick 0 shows frame 1. Frame 3 at 120 ms rounds to
    // tick 1 and frame 4 at 160 ms rounds to tick 2, so tick 1 shows frame 3.
    const Row table[] = {
        {10.0, 100, {1, 3, 6, 8, 11, 13, 16, 18, 21, 23, 26, 28, 31, 33, 36, 38, 41, 43, 46, 48}},
        {4.0, 250, {3, 9, 15, 21, 28, 34, 40, 46}},
        {25.0, 40, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49}},
        {50.0, 20, every_frame_twice},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(testing::Message() << row.rate << " fps");
        FrameList frames;
        // A cap of 500 is above every row's frame count, so the cap never cuts these runs.
        testing_support::keep_video(video_fixture("colours_25fps.mp4"), row.rate, row.duration_ms,
                                    500, frames);
        EXPECT_EQ(source_frame_numbers(frames), row.expected);
        // The fixture is 32 x 24, so the sampled pixel (16, 12) is its centre.
        expect_numbered_opaque_frames(frames, {32, 24}, row.duration_ms);
    }
}

TEST(DecodeVideo, PicturesNoTickShowsLeaveTheSampledFramesAsTheyAre)
{
    SKIP_WITHOUT_VIDEO();
    // bframes_30fps.mp4 runs I B B B P... with the middle B of each run a reference and the other
    // two not. Sampling it slower than 30 a second leaves most of its unreferenced pictures
    // undecoded, and must give the pictures `ffmpeg -vf fps=R` gives, some of which are
    // unreferenced ones.
    std::vector<int> every_third;
    // At 10 fps from 30 fps, frame 1 at 33 ms rounds to tick 0 and frame 2 at 67 ms rounds to tick
    // 1, so tick 0 shows frame 1. Tick 1 shows frame 4, and so on, giving 30 ticks for 90 source
    // frames.
    for (int n = 1; n < 90; n += 3)
        every_third.push_back(n);
    const std::pair<double, std::vector<int>> table[] = {
        {10.0, every_third},
        {7.0, {2, 6, 10, 14, 19, 23, 27, 32, 36, 40, 44, 49, 53, 57, 62, 66, 70, 74, 79, 83, 87}},
        {12.0, {1,  3,  6,  8,  11, 13, 16, 18, 21, 23, 26, 28, 31, 33, 36, 38, 41, 43,
                46, 48, 51, 53, 56, 58, 61, 63, 66, 68, 71, 73, 76, 78, 81, 83, 86, 88}},
    };
    for (const auto& [rate, expected] : table) {
        SCOPED_TRACE(testing::Message() << rate << " fps");
        FrameList held;
        // The kept frames and the pictures handed to pass_video's callback must name the same
        // source frames in the same order.
        testing_support::keep_video(video_fixture("bframes_30fps.mp4"), rate, 100, 500, held);
        EXPECT_EQ(source_frame_numbers(held, BFRAMES_30FPS), expected);
        std::vector<int> passed_numbers;
        FrameList passed;
        testing_support::pass_video(
            video_fixture("bframes_30fps.mp4"), rate, 100, 500, passed,
            [&](const SourceFrame&, const Image& picture, int) {
                passed_numbers.push_back(source_frame_number(picture.pixel(16, 12), BFRAMES_30FPS));
            });
        EXPECT_EQ(passed_numbers, expected);
    }
}

// Passing must hand the callback the same pictures that keeping stores, in order, while the passed
// frame records keep the timing and size but not the pixels.
TEST(DecodeVideo, PassingShowsEveryFrameItsPictureAndKeepsOnlyRecords)
{
    SKIP_WITHOUT_VIDEO();
    // 50 a second repeats every picture; 7 frames stop the decode early.
    for (const auto& [rate, most] :
         {std::pair(10.0, 500), std::pair(50.0, 500), std::pair(10.0, 7)}) {
        SCOPED_TRACE(testing::Message() << rate << " fps, at most " << most);
        // This gives 100 ms at 10 a second and 20 ms at 50 a second.
        const int duration_ms = static_cast<int>(1000 / rate);
        FrameList held;
        testing_support::keep_video(video_fixture("colours_25fps.mp4"), rate, duration_ms, most,
                                    held);
        FrameList passed;
        std::vector<Image> seen;
        std::vector<int> expected;
        testing_support::pass_video(
            video_fixture("colours_25fps.mp4"), rate, duration_ms, most, passed,
            [&](const SourceFrame& frame, const Image& picture, int stated) {
                // The callback runs once per frame in decode order, so the frame's index equals
                // the number of pictures seen so far.
                EXPECT_EQ(frame.original_index, static_cast<int>(seen.size()));
                seen.push_back(picture);
                expected.push_back(stated);
            });
        ASSERT_EQ(passed.size(), held.size());
        ASSERT_EQ(seen.size(), held.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(passed[i]->duration_ms, held[i]->duration_ms);
            EXPECT_EQ(passed[i]->original_index, held[i]->original_index);
            EXPECT_TRUE(passed[i]->image.opaque());
            EXPECT_EQ(passed[i]->image.size(), held[i]->image.size());
            EXPECT_TRUE(held[i]->image == seen[i]) << "frame " << i;
            // The third callback argument is the stated frame count. The clip runs 2 s, so the
            // count is 2 * rate capped by `most`: 20 at 10 fps, 100 at 50 fps, and 7 under a cap
            // of 7.
            EXPECT_EQ(expected[i], std::min(most, static_cast<int>(2 * rate)));
        }
        // A passed frame holds no pixels, so reading them throws PictureNotHeld.
        EXPECT_THROW(passed.back()->image.pixels(), PictureNotHeld);
    }
}

TEST(DecodeVideo, RepeatedPicturesAreSeparateEqualFrames)
{
    SKIP_WITHOUT_VIDEO();
    FrameList frames;
    testing_support::keep_video(video_fixture("colours_25fps.mp4"), 50.0, 20, 500, frames);
    ASSERT_EQ(frames.size(), 100u);
    // Two ticks showing one source picture still get distinct frame records and distinct pixel
    // buffers, not a shared one.
    EXPECT_NE(frames[0].get(), frames[1].get());
    EXPECT_NE(frames[0]->image.pixels()->data(), frames[1]->image.pixels()->data());
    EXPECT_EQ(frames[0]->image, frames[1]->image);
    // Frame 2 is the next source picture, so its pixels differ.
    EXPECT_NE(frames[1]->image, frames[2]->image);
}

TEST(DecodeVideo, KeepsTheVideosOwnAlpha)
{
    SKIP_WITHOUT_VIDEO();
    FrameList frames;
    testing_support::keep_video(video_fixture("translucent.mov"), 10.0, 100, 500, frames);
    // Ten frames at 10 fps, each expected to keep the clip's partial alpha.
    ASSERT_EQ(frames.size(), 10u);
    for (const FramePtr& frame : frames) {
        EXPECT_FALSE(frame->image.opaque());
        EXPECT_EQ(frame->image.pixels()->pixel(4, 4),
                  (Rgba{255, 128, 0, 127})); // straight colour kept
    }
}

// A clip written by FFmpeg's own tool with `codec_options`: 10 pictures at 10 a second, 64 x 48,
// opaque blue in BLUE_BOX and `background` (FFmpeg's colour words) around it.
struct AlphaClip {
    const char* name;
    const char* encoder;
    const char* codec_options;
    const char* background; // FFmpeg's colour for outside the box
    bool exact;             // lossless: the decoded alpha is exactly what was drawn
};

// The 24 x 16 blue area padded at offset (16, 8) into 64 x 48 spans left 16, top 8, right 16 + 24
// = 40 and bottom 8 + 16 = 24.
constexpr Box BLUE_BOX{16, 8, 40, 24};

std::filesystem::path write_alpha_clip(const TempFolder& temp, const AlphaClip& clip)
{
    // The clip is written into the temporary folder under the clip's own name.
    const std::filesystem::path path = temp.path() / clip.name;
    // The lavfi colour source draws 1 s of blue at 10 pictures a second, converts it to RGBA and
    // pads it to 64 x 48 in the background colour. The clip's encoder options come after that, and
    // the output path goes last.
    run_ffmpeg_tool(
        "-f lavfi -i \"color=c=blue:s=24x16:r=10:d=1,format=rgba,pad=64:48:16:8:color=" +
            std::string(clip.background) + "\" " + clip.codec_options,
        path);
    return path;
}

TEST(DecodeVideo, ClipsWithAnAlphaChannelKeepIt)
{
    SKIP_WITHOUT_VIDEO();
    // The "red@0" background is red at zero opacity, so everything outside the box is fully
    // transparent.
    const AlphaClip clips[] = {
        // WebM stickers: the alpha travels beside the picture, read by libvpx's decoders.
        {"sticker.webm", "libvpx-vp9", "-c:v libvpx-vp9 -pix_fmt yuva420p", "red@0", false},
        {"sticker_vp8.webm", "libvpx", "-c:v libvpx -pix_fmt yuva420p -auto-alt-ref 0", "red@0",
         false},
        // Video editors' exports.
        {"prores4444.mov", "prores_ks", "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le",
         "red@0", false},
        {"animation.mov", "qtrle", "-c:v qtrle -pix_fmt argb", "red@0", true},
        {"png.mov", "png", "-c:v png -pix_fmt rgba", "red@0", true},
        {"ffv1.mkv", "ffv1", "-c:v ffv1 -pix_fmt yuva420p", "red@0", true},
    };
    // When any encoder is missing the whole test is skipped before any clip is written, so a
    // partial run never passes silently.
    for (const AlphaClip& clip : clips)
        if (const auto missing = ffmpeg_tool_unavailable(clip.encoder))
            GTEST_SKIP() << *missing;
    for (const AlphaClip& clip : clips) {
        SCOPED_TRACE(clip.name);
        TempFolder temp;
        const auto path = write_alpha_clip(temp, clip);
        FrameList frames;
        // The returned VideoRun reports whether the decoder had to drop the alpha.
        const VideoRun run = testing_support::keep_video(path, 10.0, 100, 500, frames);
        EXPECT_FALSE(run.alpha_dropped);
        ASSERT_EQ(frames.size(), 10u);
        for (const FramePtr& frame : frames) {
            const FrameImage& image = frame->image;
            ASSERT_EQ(image.size(), (Size{64, 48}));
            EXPECT_FALSE(image.opaque());
            const RgbaPixels pixels = image.pixels();
            // Both corners lie outside the box, so their alpha must be 0.
            EXPECT_EQ(pixels->pixel(2, 2).a, 0);
            EXPECT_EQ(pixels->pixel(60, 44).a, 0);
            // Pixel (28, 16) lies inside the box.
            const Rgba inside = pixels->pixel(28, 16);
            EXPECT_EQ(inside.a, 255);
            // These are loose bounds, because lossy codecs shift blue and red slightly.
            EXPECT_GT(inside.b, 200);
            EXPECT_LT(inside.r, 60);
            // This finds the extent of the visible pixels within the whole 64 x 48 picture; it
            // must match the box drawn.
            const auto visible = visible_bounds_in(image, {0, 0, 64, 48});
            ASSERT_TRUE(visible);
            if (clip.exact) {
                EXPECT_EQ(*visible, BLUE_BOX);
            } else {
                // Lossy alpha may spread a pixel or two past the box's edges.
                EXPECT_NEAR(visible->left, BLUE_BOX.left, 2);
                EXPECT_NEAR(visible->top, BLUE_BOX.top, 2);
                EXPECT_NEAR(visible->right, BLUE_BOX.right, 2);
                EXPECT_NEAR(visible->bottom, BLUE_BOX.bottom, 2);
            }
        }
    }
}

TEST(DecodeVideo, AnAlphaChannelEverywhereOpaqueLeavesTheFramesOpaque)
{
    SKIP_WITHOUT_VIDEO();
    // Kept in its planes (4:2:0 with alpha is smaller than RGBA), the frame is known to be
    // opaque from its alpha plane; converted at once (ARGB), from its pixels.
    const AlphaClip clips[] = {
        {"opaque.mkv", "ffv1", "-c:v ffv1 -pix_fmt yuva420p", "red@1", true},
        {"opaque.mov", "qtrle", "-c:v qtrle -pix_fmt argb", "red@1", true},
    };
    for (const AlphaClip& clip : clips)
        if (const auto missing = ffmpeg_tool_unavailable(clip.encoder))
            GTEST_SKIP() << *missing;
    for (const AlphaClip& clip : clips) {
        SCOPED_TRACE(clip.name);
        TempFolder temp;
        FrameList frames;
        testing_support::keep_video(write_alpha_clip(temp, clip), 10.0, 100, 500, frames);
        ASSERT_EQ(frames.size(), 10u);
        for (const FramePtr& frame : frames) {
            EXPECT_TRUE(frame->image.opaque());
            EXPECT_EQ(frame->image.pixels()->pixel(2, 2).a, 255);
            // The corner shows the opaque red background, not a black or blank fill.
            EXPECT_GT(frame->image.pixels()->pixel(2, 2).r, 240);
        }
    }
}

TEST(DecodeVideo, PassingShowsTheAlphaAndLeavesTheFramesToBeReadAgain)
{
    SKIP_WITHOUT_VIDEO();
    FrameList frames;
    std::vector<Rgba> seen;
    testing_support::pass_video(video_fixture("translucent.mov"), 10.0, 100, 500, frames,
                                [&](const SourceFrame&, const Image& picture, int) {
                                    // Pixel (4, 4) is sampled from each picture as it is passed.
                                    seen.push_back(picture.pixel(4, 4));
                                });
    ASSERT_EQ(seen.size(), 10u);
    // The straight, unpremultiplied colour reaches the callback too.
    EXPECT_EQ(seen[0], (Rgba{255, 128, 0, 127}));
    // Not known to be opaque: an export that trims needs the pixels again.
    EXPECT_FALSE(frames[0]->image.opaque());
}

TEST(DecodeVideo, StopsAtMaxFrames)
{
    SKIP_WITHOUT_VIDEO();
    {
        SCOPED_TRACE("51 s clip at 10 fps, capped at 500");
        FrameList frames;
        testing_support::keep_video(video_fixture("long_5fps.mkv"), 10.0, 100, 500, frames);
        // 51 s at 10 a second states 510 ticks; the cap keeps 500.
        ASSERT_EQ(frames.size(), 500u);
        expect_numbered_opaque_frames(frames, {16, 16}, 100);
        // The red level steps by 50 every 10 seconds: ticks stay 100 ms apart to the end.
        const auto red = [&](int i) { return int(frames[i]->image.pixels()->pixel(8, 8).r); };
        EXPECT_NEAR(red(0), 0, 6);
        EXPECT_NEAR(red(99), 0, 6);
        EXPECT_NEAR(red(100), 50, 6);
        EXPECT_NEAR(red(399), 150, 6);
        EXPECT_NEAR(red(400), 200, 6);
        EXPECT_NEAR(red(499), 200, 6);
    }
    {
        SCOPED_TRACE("short clip capped at 3");
        FrameList frames;
        testing_support::keep_video(video_fixture("colours_25fps.mp4"), 10.0, 100, 3, frames);
        // A cap of 3 keeps the first three ticks of the 10 fps sampling, 1, 3, 6, from the first
        // test's table.
        EXPECT_EQ(source_frame_numbers(frames), (std::vector<int>{1, 3, 6}));
    }
}

TEST(DecodeVideo, TellsWhetherTheCapCutTheVideoShort)
{
    SKIP_WITHOUT_VIDEO();
    struct Row {
        const char* file;
        int max_frames;
        bool cut;
    };
    // The 2 s clip gives 20 frames at 10 a second; a cap of exactly 20 cuts nothing.
    const Row table[] = {{"long_5fps.mkv", 500, true},
                         {"colours_25fps.mp4", 500, false},
                         {"colours_25fps.mp4", 20, false},
                         {"colours_25fps.mp4", 19, true}};
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.file << " capped at " << r.max_frames);
        FrameList frames;
        const VideoRun run =
            testing_support::keep_video(video_fixture(r.file), 10.0, 100, r.max_frames, frames);
        EXPECT_EQ(run.cut, r.cut);
        // The run echoes back the cap and the rate it was given.
        EXPECT_EQ(run.max_frames, r.max_frames);
        EXPECT_EQ(run.rate, 10.0);
        ASSERT_TRUE(run.stated_seconds);
        // A file name starting with 'l' is the long clip, stated to last 51 s; the other clip
        // lasts 2 s.
        EXPECT_NEAR(*run.stated_seconds, r.file[0] == 'l' ? 51.0 : 2.0, 0.1);
    }
}

TEST(DecodeVideo, AppendsAfterFramesAlreadyHeld)
{
    SKIP_WITHOUT_VIDEO();
    // The cap counts the frames of this decode, and their places start at 0.
    FrameList frames;
    testing_support::keep_video(video_fixture("colours_25fps.mp4"), 10.0, 100, 3, frames);
    testing_support::keep_video(video_fixture("colours_25fps.mp4"), 10.0, 100, 2, frames);
    ASSERT_EQ(frames.size(), 5u);
    // The second decode restarts at source frame 1 and appends after the three frames already
    // held.
    EXPECT_EQ(source_frame_numbers(frames), (std::vector<int>{1, 3, 6, 1, 3}));
    // The appended frames' indices start at 0 again, not at 3.
    EXPECT_EQ(frames[3]->original_index, 0);
}

TEST(DecodeVideo, RefusesFilesThatAreNoVideo)
{
    SKIP_WITHOUT_VIDEO();
    TempFolder folder;
    // A text file wearing a video extension.
    std::ofstream(folder.path() / "notes.mp4") << "These are notes, not a video.\n";
    // A zero-byte file.
    std::ofstream(folder.path() / "empty.mov").flush();
    const std::filesystem::path table[] = {
        folder.path() / "notes.mp4",
        folder.path() / "empty.mov",
        folder.path() / "missing.mp4",
        video_fixture("still.png"),
    };
    for (const std::filesystem::path& path : table) {
        SCOPED_TRACE(path.filename().string());
        FrameList frames;
        try {
            testing_support::keep_video(path, 10.0, 100, 500, frames);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The error must name the offending file.
            EXPECT_NE(std::string(e.what()).find(path.filename().string()), std::string::npos)
                << e.what();
        }
        // A refused file appends nothing.
        EXPECT_TRUE(frames.empty());
    }
}

// The clip with its file cut short, or with every byte of its media data (the "mdat" box
// after the index at the front) garbled.
std::string damaged_clip(bool cut_short)
{
    // Reads the fixture clip's whole file into a byte string.
    std::string bytes = testing_support::read_file_bytes(video_fixture("colours_25fps.mp4"));
    if (cut_short)
        return bytes.substr(0, bytes.size() * 2 / 3);
    std::size_t box = 0;
    // Walks the top-level boxes. Each box starts with a 4-byte big-endian size and a 4-byte type,
    // and the walk adds the size until the type is "mdat". A first box of size 32 moves the walk
    // to byte 32.
    while (box + 8 <= bytes.size() && bytes.compare(box + 4, 4, "mdat") != 0) {
        const auto byte = [&](std::size_t i) { return std::size_t(std::uint8_t(bytes[box + i])); };
        box += byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    }
    // Fails the test when no media data box was found before the end of the file.
    EXPECT_LT(box + 8, bytes.size()) << "no media data box";
    // Only bytes after the 8-byte mdat header are changed, so the index and box layout still parse
    // and the failure shows up only when decoding.
    for (std::size_t i = box + 8; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    return bytes;
}

TEST(DecodeVideo, DamagedDataCostsPicturesNotTheLoad)
{
    SKIP_WITHOUT_VIDEO();
    TempFolder folder;
    {
        SCOPED_TRACE("cut short: the pictures before the cut load");
        const std::filesystem::path path = folder.path() / "cut.mp4";
        std::ofstream(path, std::ios::binary) << damaged_clip(true);
        FrameList frames;
        testing_support::keep_video(path, 10.0, 100, 500, frames);
        // The full 10 fps sampling of the intact 2 s clip.
        const std::vector<int> all = {1,  3,  6,  8,  11, 13, 16, 18, 21, 23,
                                      26, 28, 31, 33, 36, 38, 41, 43, 46, 48};
        const std::vector<int> got = source_frame_numbers(frames);
        ASSERT_FALSE(got.empty());
        // Some frames must load, but fewer than the intact clip's 20.
        ASSERT_LT(got.size(), 20u);
        // The frames that load must be a prefix of the intact sampling: no gaps and no misplaced
        // pictures.
        EXPECT_EQ(got, std::vector<int>(all.begin(), all.begin() + got.size()));
    }
    {
        SCOPED_TRACE("nothing decodable: the decoder's complaint");
        const std::filesystem::path path = folder.path() / "garbled.mp4";
        std::ofstream(path, std::ios::binary) << damaged_clip(false);
        FrameList frames;
        try {
            testing_support::keep_video(path, 10.0, 100, 500, frames);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // With nothing decodable the load fails with this message naming the file, and keeps
            // no frames.
            EXPECT_NE(std::string(e.what()).find("Could not decode video file garbled.mp4"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(frames.empty());
    }
}

// Red in the top-left corner and green beside it: where they land shows both where the top
// edge went and which way it runs. '#' is white.
Image marked_picture()
{
    // Six pixels wide and four tall, so any quarter turn is visible in the size as well as in
    // where the marks land.
    return image_from_art({
        "rg####",
        "######",
        "######",
        "######",
    });
}

TEST(DecodeVideo, ShowsPicturesAsTheDisplayMatrixTurnsThem)
{
    SKIP_WITHOUT_VIDEO();
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    // A phone held upright records the matrix av_display_rotation_set(m, 90) makes (older
    // FFmpeg showed it as the tag rotate=90); av_display_rotation_get reads it back as -90, in
    // counterclockwise degrees, and FFmpeg's players turn the picture 90 degrees clockwise.
    struct Row {
        const char* name;
        std::optional<DisplayTransform> transform;
        Image shown;
    };
    // For 90 degrees clockwise the 6 x 4 picture becomes 4 x 6, and the top row "rg" becomes the
    // right column read downwards.
    const Row table[] = {
        {"no display matrix", std::nullopt, marked_picture()},
        {"turned 90 degrees clockwise", DisplayTransform{90},
         image_from_art({
             "###r",
             "###g",
             "####",
             "####",
             "####",
             "####",
         })},
        {"turned 180 degrees", DisplayTransform{180},
         image_from_art({
             "######",
             "######",
             "######",
             "####gr",
         })},
        {"turned 270 degrees clockwise", DisplayTransform{270},
         image_from_art({
             "####",
             "####",
             "####",
             "####",
             "g###",
             "r###",
         })},
        {"mirrored left to right", DisplayTransform{0, true, false},
         image_from_art({
             "####gr",
             "######",
             "######",
             "######",
         })},
        {"mirrored top to bottom", DisplayTransform{0, false, true},
         image_from_art({
             "######",
             "######",
             "######",
             "rg####",
         })},
        {"turned 90 degrees clockwise, then mirrored left to right",
         DisplayTransform{90, true, false},
         image_from_art({
             "r###",
             "g###",
             "####",
             "####",
             "####",
             "####",
         })},
    };
    TempFolder folder;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path path = folder.path() / "clip.mov";
        // Each row rewrites the same path with two copies of the marked picture and the row's
        // display transform.
        write_png_clip(path, marked_picture(), 2, row.transform);
        FrameList frames;
        // At 5 a second with 200 ms frames the clip yields two frames, each of which must show the
        // turned picture exactly.
        testing_support::keep_video(path, 5.0, 200, 500, frames);
        ASSERT_EQ(frames.size(), 2u);
        for (const FramePtr& frame : frames)
            EXPECT_EQ(frame->image, row.shown)
                << describe_difference(row.shown, *frame->image.pixels());
    }
}

TEST(DecodeVideo, MemoryBudgetCountsFramesAtTheirTurnedSize)
{
    SKIP_WITHOUT_VIDEO();
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    // Room for one frame of 6 x 4 (96 bytes) and not a second.
    const FrameBudget budget{150};
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "turned.mov";
    write_png_clip(path, marked_picture(), 3, DisplayTransform{90});
    FrameList frames;
    try {
        // An unattended task token is passed so that the budget can be given as the last argument.
        testing_support::keep_video(path, 5.0, 200, 500, frames, TaskToken::unattended(), budget);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message gives the turned size, 4 x 6, not the stored size, 6 x 4.
        EXPECT_NE(std::string(e.what()).find("its 3 frames of 4 x 6 pixels"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(frames.size(), 0u); // refused from the header, before decoding
}

TEST(DecodeVideo, BuildWithoutVideoDecodingExplainsWhy)
{
    // This test runs only in builds without video decoding, the opposite of every other test here.
    if (video_decoding_available())
        GTEST_SKIP() << "built with video decoding";
    FrameList frames;
    try {
        testing_support::keep_video(video_fixture("colours_25fps.mp4"), 10.0, 100, 500, frames);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The exact message a build without video decoding gives for any video load.
        EXPECT_STREQ(e.what(), "Video import module was not bundled correctly. Rebuild with "
                               "build_windows_exe.bat from the v7 package.");
    }
    EXPECT_TRUE(frames.empty());
}

} // namespace
} // namespace vantelle
