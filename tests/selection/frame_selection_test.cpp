/*
 * Tests the frame selection functions. selected_source_frames cuts the loaded frames to the
 * start..end range in the settings text, then culls them by the chosen mode. remove_duplicates
 * drops frames too close to the last kept one within the crop box. validate_crop_box fits a box to
 * a frame, and apply_crop cuts a picture to a box. Settings arrive as strings, so the tables also
 * cover text that is not a usable number.
 */
#include "selection/frame_selection.h"

#include "base/error.h"
#include "selection/crop_box.h"
#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_source;
using testing_support::LoadedSource;
using testing_support::solid_image;

// Frames of one grey level each, so every frame is told apart by its pixels and its index.
FrameList grey_ramp(int count, int step = 1)
{
    FrameList frames;
    for (int i = 0; i < count; ++i) {
        // Frame i has grey level i * step, so with step 1 neighbouring frames differ by exactly 1
        // in each colour channel.
        const auto level = static_cast<std::uint8_t>(i * step);
        frames.push_back(frame_from(solid_image(8, 8, {level, level, level, 255}), 100, i));
    }
    return frames;
}

FrameList selected(const LoadedSource& source)
{
    return selected_source_frames(source.frames, source.settings, source.crop_box);
}

std::vector<int> indices(const FrameList& frames)
{
    std::vector<int> out;
    for (const FramePtr& f : frames)
        out.push_back(f->original_index);
    return out;
}

TEST(SelectedSourceFrames, TakesTheRangeThenCulls)
{
    struct Row {
        const char* start;
        const char* end;
        const char* mode;
        const char* every;
        std::vector<int> expected;
    };
    // A reversed range is swapped (5..2 gives 2..5), and an end past the last frame stops at index
    // 9. Keep-every counts from the range start, and a fractional step is cut down (2.9 acts as
    // 2). A step of 0, below 0 or not a number keeps everything, and 1e300 keeps only the first.
    // The mode text must match exactly, letter case included.
    const Row table[] = {
        {"0", "9", "None", "2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"5", "2", "None", "2", {2, 3, 4, 5}},
        {"4", "4", "Keep every X frame", "3", {4}},
        {"7", "99", "None", "2", {7, 8, 9}},
        {"1", "9", "Keep every X frame", "3", {1, 4, 7}},
        {"0", "5", "Keep every X frame", "2.9", {0, 2, 4}},
        {"0", "3", "Keep every X frame", "0", {0, 1, 2, 3}},
        {"0", "3", "Keep every X frame", "-3", {0, 1, 2, 3}},
        {"0", "3", "Keep every X frame", "lots", {0, 1, 2, 3}},
        {"0", "3", "Keep every X frame", "1e300", {0}},
        {"0", "3", "keep every x frame", "2", {0, 1, 2, 3}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << r.start << ".." << r.end << " " << r.mode << " " << r.every);
        LoadedSource source = loaded_source(grey_ramp(10));
        source.settings.start_var = r.start;
        source.settings.end_var = r.end;
        source.settings.cull_mode_var = r.mode;
        source.settings.cull_every_var = r.every;
        const FrameList kept = selected(source);
        EXPECT_EQ(indices(kept), r.expected);
        // Kept entries are the same shared records as in source.frames, found by their original
        // index.
        for (const FramePtr& f : kept)
            EXPECT_EQ(f, source.frames[static_cast<std::size_t>(f->original_index)])
                << "the selection shares the records";
    }
}

TEST(SelectedSourceFrames, IsEmptyWithoutFramesAndFailsOnBadRangeText)
{
    EXPECT_TRUE(selected(LoadedSource{}).empty());
    LoadedSource source = loaded_source(grey_ramp(3));
    // Range ends must be whole numbers: 2.0 throws, unlike the 2.9 a cull step accepts.
    source.settings.end_var = "2.0";
    EXPECT_THROW(selected(source), Error);
}

TEST(RemoveDuplicates, ComparesWithTheLastKeptFrame)
{
    struct Row {
        const char* threshold;
        std::vector<int> expected;
    };
    // With levels 0..6 and a threshold of 1.5, frame 1 is 1 from frame 0 and is dropped. Frame 2
    // is 2 from frame 0, the last kept frame, so it stays. A difference equal to the threshold
    // keeps the frame, as 1 and 3 show. 0 and below keep all frames, and letters act as 1.5 here.
    const Row table[] = {
        {"1.5", {0, 2, 4, 6}},         {"letters", {0, 2, 4, 6}},    {"0", {0, 1, 2, 3, 4, 5, 6}},
        {"-1", {0, 1, 2, 3, 4, 5, 6}}, {"1", {0, 1, 2, 3, 4, 5, 6}}, {"3", {0, 3, 6}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.threshold);
        LoadedSource source = loaded_source(grey_ramp(7));
        source.settings.cull_mode_var = "Adaptive duplicate removal";
        source.settings.dup_threshold_var = r.threshold;
        EXPECT_EQ(indices(selected(source)), r.expected);
    }
}

TEST(RemoveDuplicates, IgnoresChangesOutsideTheCropBox)
{
    Image changed = solid_image(8, 8, {0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        changed.set_pixel(7, y, {255, 255, 255, 255});
    const FrameList frames = {frame_from(solid_image(8, 8, {0, 0, 0, 255}), 100, 0),
                              frame_from(changed, 100, 1)};
    // The box 0..6 leaves out column 7, the only column that changed.
    EXPECT_EQ(remove_duplicates(frames, 1.5, CropBox{0, 0, 6, 8}).size(), 1u);
    EXPECT_EQ(remove_duplicates(frames, 1.5, std::nullopt).size(), 2u);
}

TEST(RemoveDuplicates, SeesAShapeMoveOverTransparency)
{
    // A black square crossing a transparent frame: the colours never differ, only the alpha.
    FrameList frames;
    for (int i = 0; i < 6; ++i) {
        Image image(12, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 2 * i; x < 2 * i + 2; ++x)
                image.set_pixel(x, y, {0, 0, 0, 255});
        frames.push_back(frame_from(image, 100, i));
    }
    // The colours stay black throughout, so only alpha tells the frames apart. The same frame
    // twice differs by 0, and the second copy is dropped.
    EXPECT_EQ(indices(remove_duplicates(frames, 0.0001, std::nullopt)),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(indices(remove_duplicates({frames[0], frames[0]}, 0.0001, std::nullopt)),
              (std::vector<int>{0}));
}

TEST(RemoveDuplicates, LargeFramesAgreeWithAndWithoutRememberedResults)
{
    // 520 x 300 frames are compared through copies reduced by 2; crop boxes of every size, one
    // FrameResults for all of them, as during a crop drag.
    FrameList frames;
    // Levels 40 and 41 differ by 1, under 1.5, so frame 3 goes; with the repeats of 0 and 80 also
    // dropped, frames 0, 2 and 4 remain.
    const std::uint8_t levels[] = {0, 0, 40, 41, 80, 80, 80};
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        Image image = solid_image(520, 300, {levels[i], levels[i], levels[i], 255});
        image.set_pixel(0, 0, {255, 0, 0, 255}); // outside most crop boxes
        frames.push_back(frame_from(image, 100, static_cast<int>(i)));
    }
    FrameResults remembered;
    const std::optional<CropBox> boxes[] = {std::nullopt, CropBox{1, 1, 520, 300},
                                            CropBox{-7, 3, 260, 297}, CropBox{100, 100, 130, 130}};
    // One FrameResults serves boxes of every size, one of them reaching past the left edge. It
    // must pick the same frames as computing afresh each time.
    for (const std::optional<CropBox>& box : boxes) {
        SCOPED_TRACE(box ? box->left : -1);
        const std::vector<int> fresh = indices(remove_duplicates(frames, 1.5, box));
        EXPECT_EQ(fresh, (std::vector<int>{0, 2, 4}));
        EXPECT_EQ(indices(remove_duplicates(frames, 1.5, box, &remembered)), fresh);
    }
}

TEST(ValidateCropBox, ClampsIntoTheFrameInOrder)
{
    struct Row {
        CropBox in;
        Size frame;
        CropBox out;
    };
    // Left and top are clamped to 0, then the box is widened to at least 2 each way and brought
    // back inside. 99..50 becomes 99..101, is cut to 100 and shifted to 98..100. A frame 1 wide
    // cannot hold 2 pixels, so that box stays 2 wide at -1..1.
    const Row table[] = {
        {{-5, -5, 1, 1}, {100, 80}, {0, 0, 2, 2}},
        {{99, 10, 50, 60}, {100, 80}, {98, 10, 100, 60}},
        {{10, 10, 10, 10}, {100, 80}, {10, 10, 12, 12}},
        {{3, 0, 9, 5}, {1, 80}, {-1, 0, 1, 5}},
        {{0, 0, 100, 80}, {100, 80}, {0, 0, 100, 80}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << r.in.left << "," << r.in.top << "," << r.in.right << "," << r.in.bottom);
        EXPECT_EQ(validate_crop_box(r.in, r.frame), r.out);
    }
}

TEST(ApplyCrop, CopiesTheBoxAndFillsOutsideWithTransparency)
{
    const Image image = solid_image(3, 3, {1, 2, 3, 255});
    // The box starts one column left of the picture, so column 0 of the 3 x 2 result is
    // transparent and (1, 1) comes from source pixel (0, 2).
    const Image cropped = apply_crop(image, CropBox{-1, 1, 2, 3});
    ASSERT_EQ(cropped.size(), (Size{3, 2}));
    EXPECT_EQ(cropped.pixel(0, 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(cropped.pixel(1, 1), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(apply_crop(image, std::nullopt), image);
}

} // namespace
} // namespace vantelle
