/*
 * Tests the memory checks that let a load be refused before any frame is decoded. They cover
 * gif_memory_need's count of a GIF's frames, screen size and bytes, and check_frame_pixels' cap on
 * all frames' pixels. They also cover the budget checks a GIF or video load runs against a
 * FrameBudget, and check_frame_memory's per-frame test against the machine's own figure. GIFs are
 * built from GifRecipe values with make_gif, written into a TempFolder and decoded with keep_gif,
 * so each estimate is set against what the decoder actually keeps. Refusals are compared as exact
 * messages, and an empty frame list shows that nothing was decoded before the refusal.
 */
#include "sources/source_memory.h"

#include "base/error.h"
#include "frames/frame_memory.h"
#include "gif_test_helpers.h"
#include "sources/gif_loader.h"
#include "sources/video_loader.h"
#include "support/frame_sinks.h"
#include "support/image_art.h"
#include "support/test_paths.h"
#include "video_clip_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::GifImageSpec;
using testing_support::GifRecipe;
using testing_support::make_gif;
using testing_support::TempFolder;

// Restores the machine's own budget however a test ends.

std::span<const std::uint8_t> bytes_of(const std::string& text)
{
    // Views the string's bytes without copying, so the span is valid only while `text` lives. The
    // temporaries built from literals below last until the end of the full expression that uses
    // them.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A rectangle image with every pixel at index 1, the second colour of each table used below.
GifImageSpec pixel_image(int left, int top, int width, int height)
{
    GifImageSpec image;
    image.left = left, image.top = top, image.width = width, image.height = height;
    // The multiplication is done in size_t so a large rectangle does not overflow int.
    image.indices.assign(static_cast<std::size_t>(width) * height, 1);
    return image;
}

// A `side` x `side` screen with `count` one-pixel images.
GifRecipe tiny_images(int side, int count)
{
    // The same 1 x 1 image at (0, 0) is copied `count` times, however large the screen.
    return GifRecipe{
        side,
        side,
        {{0, 0, 0}, {255, 255, 255}},
        std::vector<GifImageSpec>(static_cast<std::size_t>(count), pixel_image(0, 0, 1, 1))};
}

// Returns the decoder's message, or "no error" when keep_gif completes, so tests can compare
// outcomes as strings.
std::string failure_of_gif(const fs::path& path, FrameList& frames, FrameBudget budget)
{
    try {
        testing_support::keep_gif(path, frames, TaskToken::unattended(), budget);
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

TEST(GifMemoryNeed, CountsTheImagesTheDecoderComposesOntoTheScreen)
{
    // Each variant puts a different block in the stream for the count to step over: interlacing, a
    // four-colour local table, and a graphic control block with a 5 centisecond delay.
    GifImageSpec interlaced = pixel_image(2, 3, 5, 9);
    interlaced.interlaced = true;
    GifImageSpec local_table = pixel_image(0, 0, 4, 4);
    local_table.local_colours = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    GifImageSpec controlled = pixel_image(1, 1, 2, 2);
    controlled.has_control = true;
    controlled.delay_cs = 5;
    GifRecipe no_trailer = tiny_images(8, 3);
    // A file that ends without its trailer must still have its images counted.
    no_trailer.trailer = false;
    // A header that declares screens of every size, with images of any size on them.
    const struct {
        const char* what;
        GifRecipe recipe;
    } table[] = {
        {"one image filling the screen",
         GifRecipe{6, 4, {{0, 0, 0}, {9, 9, 9}}, {pixel_image(0, 0, 6, 4)}}},
        {"small images on a large screen", tiny_images(300, 7)},
        {"interlaced, local table and control blocks",
         GifRecipe{
             12, 12, {{0, 0, 0}, {9, 9, 9}}, {interlaced, local_table, controlled, controlled}}},
        {"no trailer", no_trailer},
    };
    TempFolder folder;
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const std::string bytes = make_gif(row.recipe);
        // The same bytes are scanned and written to the file, so the estimate and the decoder's
        // result describe one GIF.
        const MemoryNeed need = gif_memory_need(bytes_of(bytes));
        const fs::path path = folder.path() / "counted.gif";
        testing_support::write_bytes(path, bytes);
        FrameList frames;
        testing_support::keep_gif(path, frames);
        EXPECT_EQ(need.frames, frames.size());
        EXPECT_EQ(need.frame_size, (Size{row.recipe.width, row.recipe.height}));
        // The held frames, and the RGBA picture they are composed on.
        const double pixels = double(row.recipe.width) * row.recipe.height;
        // For the first row, one 6 x 4 frame is 24 pixels, so the need is 24 *
        // GIF_HELD_BYTES_PER_PIXEL plus 96 bytes for the RGBA picture.
        EXPECT_EQ(need.bytes,
                  double(frames.size()) * pixels * GIF_HELD_BYTES_PER_PIXEL + pixels * 4);
    }
    // A non-GIF signature and a header with no screen descriptor both count as needing zero bytes.
    EXPECT_EQ(gif_memory_need(bytes_of("PNG and more bytes than a GIF header")).bytes, 0.0);
    EXPECT_EQ(gif_memory_need(bytes_of("GIF89a")).bytes, 0.0);
}

// The pre-scan must agree with the decoder on real encoders' files, or a GIF would be refused
// for frames it does not have.
TEST(GifMemoryNeed, AgreesWithTheDecoderOnTheConformanceFiles)
{
    // The conformance files are optional; without them the test skips rather than passing with
    // nothing compared.
    const std::vector<fs::path> files = testing_support::gif_suite_files();
    if (files.empty())
        GTEST_SKIP() << "GIF conformance data not found at " << testing_support::gif_suite_dir();
    int compared = 0;
    for (const fs::path& path : files) {
        FrameList frames;
        try {
            testing_support::keep_gif(path, frames);
        } catch (const Error&) {
            continue; // a damaged file: the decoder's verdict is what the user sees
        }
        SCOPED_TRACE(path.string());
        const std::string bytes = testing_support::read_file_bytes(path);
        EXPECT_EQ(gif_memory_need(bytes_of(bytes)).frames, frames.size());
        ++compared;
    }
    // Fails if every file was skipped as damaged.
    EXPECT_GT(compared, 0);
}

// Every frame of a GIF, WebP or APNG takes the whole picture area: the frames' pixels in all are
// capped, whatever the machine could spare.
TEST(CheckFramePixels, CapsThePixelsOfAllFramesWhateverTheirShape)
{
    // Frames count at full screen size. 8 x 16384 x 16384 = 2 147 483 648 pixels and 1036 x 1920 x
    // 1080 = 2 148 249 600 are both over the cap, which is reported as 1073 million. The PNG rows
    // stay just under it: 517 x 1920 x 1080 = 1 072 051 200 and 65535 x 16384 = 1 073 725 440.
    const struct {
        const char* format;
        MemoryNeed need;
        const char* message; // empty: within the cap
    } rows[] = {
        {"GIF",
         {8, {16384, 16384}, 0.0},
         "The GIF's 8 frames of 16384 x 16384 pixels hold 2147 million pixels in all, more than "
         "the 1073 million that can be loaded (every frame takes the whole picture area, however "
         "small its image): a.x"},
        {"WebP",
         {1036, {1920, 1080}, 0.0},
         "The WebP's 1036 frames of 1920 x 1080 pixels hold 2148 million pixels in all, more than "
         "the 1073 million that can be loaded (every frame takes the whole picture area, however "
         "small its image): a.x"},
        {"PNG", {517, {1920, 1080}, 0.0}, ""},
        {"PNG", {1, {65535, 16384}, 0.0}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        std::string message;
        try {
            // The message uses the format given here and names the file by its last component,
            // "a.x".
            check_frame_pixels("dir/a.x", row.format, row.need);
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, row.message);
    }
}

TEST(CheckSourceMemory, RefusesASourceTooLargeBeforeDecodingAnyFrame)
{
    TempFolder folder;
    const fs::path gif = folder.path() / "screen.gif";
    // 100 one-pixel images on a 1024 x 1024 screen: the file is small, but each held frame takes
    // the whole screen.
    testing_support::write_bytes(gif, make_gif(tiny_images(1024, 100)));

    FrameList frames;
    // 64u << 20 is 64 MiB, below the reported need of about 104 MiB, so the load is refused and no
    // frame is kept.
    EXPECT_EQ(failure_of_gif(gif, frames, FrameBudget{64u << 20}),
              "Not enough memory to load screen.gif: its 100 frames of 1024 x 1024 pixels need "
              "about 104 MiB, but only 64 MiB is available.");
    EXPECT_TRUE(frames.empty());

    // Exactly enough is enough.
    const FrameBudget enough{
        100u * 1024 * 1024 * static_cast<std::size_t>(GIF_HELD_BYTES_PER_PIXEL) + 1024 * 1024 * 4};
    EXPECT_EQ(failure_of_gif(gif, frames, enough), "no error");
    EXPECT_EQ(frames.size(), 100u);
}

// A GIF is read whole before its images are counted, so a file larger than the memory left is
// refused before it is read.
TEST(CheckSourceMemory, RefusesAGifFileTooLargeToRead)
{
    TempFolder folder;
    const fs::path gif = folder.path() / "long.gif";
    const std::string bytes = make_gif(tiny_images(1, 100)); // 100 frames of 4 bytes each
    testing_support::write_bytes(gif, bytes);
    FrameList frames;
    // A 1000-byte budget is below the file's size, which the message gives in KiB beginning with
    // 1.
    const std::string message = failure_of_gif(gif, frames, FrameBudget{1000});
    EXPECT_EQ(
        message.rfind("Not enough memory to load long.gif: reading the file needs about 1.", 0), 0u)
        << message;
    EXPECT_TRUE(message.ends_with(" KiB, but only 1000 bytes is available.")) << message;
    EXPECT_TRUE(frames.empty());
    // A budget of exactly the file's size lets the whole load complete.
    EXPECT_EQ(failure_of_gif(gif, frames, FrameBudget{bytes.size()}), "no error");
    EXPECT_EQ(frames.size(), 100u);
}

TEST(CheckSourceMemory, CountsTheVideoFramesTheLoadWouldKeep)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    TempFolder folder;
    const fs::path clip = folder.path() / "clip.mov";
    testing_support::write_png_clip(clip, Image(16, 8), 10, std::nullopt); // 2 s at 5 frames/s
    const double frame_bytes = 16 * 8 * 4; // PNG pictures are held as RGBA
    // 19 frames of 512 bytes make 9728 bytes, shown as 9.5 KiB. The 20 frames sampled at 10 a
    // second need 10240 bytes, shown as 10.0 KiB.
    const FrameBudget budget{static_cast<std::size_t>(19 * frame_bytes)};
    const auto failure = [&](double rate, int max_frames) {
        FrameList frames;
        try {
            testing_support::keep_video(clip, rate, 100, max_frames, frames,
                                        TaskToken::unattended(), budget);
        } catch (const Error& e) {
            // The refusal must come before any frame is kept.
            EXPECT_TRUE(frames.empty()) << "decoded before refusing";
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // 2 s sampled at 10 frames a second: 20 frames; the load would stop at max_frames.
    EXPECT_EQ(failure(10.0, 500), "Not enough memory to load clip.mov: its 20 frames of 16 x 8 "
                                  "pixels need about 10.0 KiB, but only 9.5 KiB is available.");
    // Capping the load at 19 frames brings the need to exactly the budget.
    EXPECT_EQ(failure(10.0, 19), "no error");
    // At 5 frames a second the 2-second clip yields 10 frames, 5120 bytes, within the budget.
    EXPECT_EQ(failure(5.0, 500), "no error");
}

TEST(CheckSourceMemory, CountsAVideoAtTheSizeOfItsPlanes)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    TempFolder folder;
    const fs::path clip = folder.path() / "planes.mov";
    // 4:2:0 planes are held as they are: 1.5 bytes a pixel, not RGBA's 4.
    testing_support::write_yuv420_clip(clip, std::vector<Image>(10, Image(16, 8)), std::nullopt);
    // 10 frames of 16 x 8 pixels at 1.5 bytes each make 1920 bytes, shown as about 1.9 KiB, far
    // over the 100-byte budget.
    FrameList frames;
    try {
        testing_support::keep_video(clip, 5.0, 100, 500, frames, TaskToken::unattended(),
                                    FrameBudget{100});
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Not enough memory to load planes.mov: its 10 frames of "
                                         "16 x 8 pixels need about 1.9 KiB, but only 100 bytes "
                                         "is available.");
    }
    EXPECT_TRUE(frames.empty());
}

TEST(CheckFrameMemory, AgainstTheMachinesOwnFigureOnlyTheNextFrameMustFit)
{
    // Default-constructed, the budget is judged against the machine's own figure. The bytes
    // already held (1 << 40 here) are then ignored, and a 1 x 1 frame passes.
    const FrameBudget machines_own;
    // Frames already held left the available memory, so they are not counted twice.
    EXPECT_NO_THROW(check_frame_memory(machines_own, "many.gif", {1, 1}, std::size_t{1} << 40));
    // INT_MAX by INT_MAX pixels is about 4.6e18, so the check throws for frame 1 even with nothing
    // held.
    const int huge = std::numeric_limits<int>::max();
    try {
        check_frame_memory(machines_own, "huge.gif", {huge, huge}, 0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Not enough memory to hold the decoded frames of "
                                             "huge.gif: frame 1 of"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace vantelle
