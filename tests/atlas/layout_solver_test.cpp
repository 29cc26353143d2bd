/*
 * Exercises the layout solver: calculate_layout picks a grid and cell size from a frame count, a
 * trimmed source size and the text settings; calculate_atlas_dimensions turns that grid into the
 * atlas size; and trimmed_source_size, motion_box and cell_source_size measure the visible part of
 * the frames inside an optional crop box. Tables cover automatic and fixed columns under both
 * script types, power-of-two heights, and sources too large or too small for the atlas. The last
 * test checks that bounds remembered in a FrameResults across many crop boxes match a fresh scan.
 */
#include "atlas/layout_solver.h"

#include "base/error.h"
#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::image_from_art;

// Only the three named fields are set; everything else keeps the ExportSettings defaults, under
// which the atlas height is not rounded to a power of two (576 stays 576 below).
ExportSettings settings_with(const char* size, const char* columns, const char* script_type)
{
    ExportSettings s;
    s.size_var = size;
    s.columns_var = columns;
    s.script_type_var = script_type;
    return s;
}

TEST(CalculateLayout, AutomaticGridsByFrameCount)
{
    struct Row {
        int frames;
        int anim_cols, anim_rows, uv_cols, uv_rows;
    };
    // Under llSetTextureAnim, columns times rows equals the frame count in every non-zero row,
    // taking the factor pair nearest a square, so primes such as 13 end up in one row. Manual UV
    // leaves at most one spare cell here instead, so 13 becomes 7 x 2 and 526 becomes 31 x 17
    // rather than 263 x 2. Zero frames still give a 1 x 1 grid.
    const Row table[] = {
        {1, 1, 1, 1, 1},    {2, 2, 1, 2, 1},       {3, 3, 1, 2, 2},       {4, 2, 2, 2, 2},
        {5, 5, 1, 3, 2},    {6, 3, 2, 3, 2},       {7, 7, 1, 4, 2},       {8, 4, 2, 4, 2},
        {9, 3, 3, 3, 3},    {10, 5, 2, 5, 2},      {11, 11, 1, 4, 3},     {12, 4, 3, 4, 3},
        {13, 13, 1, 7, 2},  {16, 4, 4, 4, 4},      {17, 17, 1, 6, 3},     {24, 6, 4, 6, 4},
        {30, 6, 5, 6, 5},   {34, 17, 2, 7, 5},     {37, 37, 1, 19, 2},    {64, 8, 8, 8, 8},
        {97, 97, 1, 14, 7}, {100, 10, 10, 10, 10}, {526, 263, 2, 31, 17}, {0, 1, 1, 1, 1},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.frames << " frames");
        const AtlasLayout anim =
            calculate_layout(r.frames, {64, 64}, settings_with("1024", "Auto", "llSetTextureAnim"));
        EXPECT_EQ(std::pair(anim.cols, anim.rows), std::pair(r.anim_cols, r.anim_rows));
        const AtlasLayout uv =
            calculate_layout(r.frames, {64, 64}, settings_with("1024", "Auto", "Manual UV"));
        EXPECT_EQ(std::pair(uv.cols, uv.rows), std::pair(r.uv_cols, r.uv_rows));
    }
}

TEST(CalculateLayout, WorkedLayouts)
{
    struct Row {
        Size trimmed;
        const char* size;
        int frames;
        const char* columns;
        const char* type;
        AtlasLayout expected;
        int atlas_height;
    };
    const char* anim = "llSetTextureAnim";
    // The braces give atlas width, columns, rows, then cell width and height. Cell width is the
    // atlas width over the columns, rounded down (1024 / 13 = 78), and in most rows the atlas
    // height is rows times cell height (3 x 192 = 576).
    const Row table[] = {
        {{320, 240}, "1024", 12, "Auto", anim, {1024, 4, 3, 256, 192}, 576},
        {{320, 240}, "1024", 24, "Auto", anim, {1024, 6, 4, 170, 128}, 512},
        {{480, 270}, "2048", 100, "Auto", anim, {2048, 10, 10, 204, 115}, 1150},
        {{200, 100}, "1024", 30, "12", anim, {1024, 12, 3, 85, 42}, 126},
        {{200, 100}, "1024", 30, "20", "Manual UV", {1024, 20, 2, 51, 26}, 52},
        {{100, 100}, "1024", 13, "Auto", anim, {1024, 13, 1, 78, 78}, 78},
        {{100, 100}, "1024", 13, "Auto", "Manual UV", {1024, 7, 2, 146, 146}, 292},
        {{64, 64}, "1024", 5, "8", anim, {1024, 8, 1, 128, 128}, 128},
        {{64, 64}, "1024", 10, "1", anim, {1024, 1, 10, 1024, 102}, 1024},
        {{100, 400}, "512", 4, "Auto", "Manual UV", {512, 2, 2, 256, 256}, 512},
        {{64, 64}, "1024", 1, "Auto", anim, {1024, 1, 1, 1024, 1024}, 1024},
        {{5000, 1}, "1024", 1, "Auto", anim, {1024, 1, 1, 1024, 1}, 1},
        {{1, 2000}, "1024", 3, "Auto", anim, {1024, 3, 1, 341, 1024}, 1024},
        {{64, 64}, "1024", 2000, "1", anim, {1024, 1, 2000, 1024, 1}, 1024},
        {{64, 64}, "512", 521, "Auto", anim, {512, 521, 1, 1, 1}, 1},
    };
    // The limits show at the table's end: ten one-column rows are held to 102 each to fit 1024,
    // 2000 rows and 521 columns on 512 bottom out at one-pixel cells, and a 100 x 400 source on
    // 512 gets 256 x 256 cells.
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.trimmed.width << "x" << r.trimmed.height << " "
                                        << r.frames << " frames, columns " << r.columns);
        const ExportSettings s = settings_with(r.size, r.columns, r.type);
        const AtlasLayout got = calculate_layout(r.frames, r.trimmed, s);
        // Checks both that the layout matches and that calculate_atlas_dimensions, fed the
        // solver's own grid, agrees on the atlas height.
        EXPECT_EQ(got, r.expected);
        EXPECT_EQ(calculate_atlas_dimensions(got.cols, got.rows, r.trimmed, s),
                  (Size{got.atlas_width, r.atlas_height}));
    }
}

TEST(CalculateLayout, PowerOfTwoHeightKeepsEveryRowThroughUpload)
{
    // Second Life would store 576, 768 or 1150 rows as 512, 512 and 1024.
    struct Row {
        Size trimmed;
        const char* size;
        int frames;
        const char* columns;
        AtlasLayout expected;
        int atlas_height;
    };
    // With pot_height_var on, the atlas height rounds up to a power of two and the cell height
    // becomes that height over the rows, rounded down: 576 becomes 1024 and 3 rows get 341 each,
    // 126 becomes 128 yet 3 rows keep 42, and 512 already qualifies.
    const Row table[] = {
        {{320, 240}, "1024", 12, "Auto", {1024, 4, 3, 256, 341}, 1024},
        {{100, 75}, "1024", 16, "Auto", {1024, 4, 4, 256, 256}, 1024},
        {{320, 240}, "1024", 24, "Auto", {1024, 6, 4, 170, 128}, 512},
        {{480, 270}, "2048", 100, "Auto", {2048, 10, 10, 204, 204}, 2048},
        {{200, 100}, "1024", 30, "12", {1024, 12, 3, 85, 42}, 128},
        {{64, 64}, "1024", 10, "1", {1024, 1, 10, 1024, 102}, 1024},
        {{5000, 1}, "1024", 1, "Auto", {1024, 1, 1, 1024, 1}, 1},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.trimmed.width << "x" << r.trimmed.height << " "
                                        << r.frames << " frames, columns " << r.columns);
        ExportSettings s = settings_with(r.size, r.columns, "llSetTextureAnim");
        s.pot_height_var = true;
        const AtlasLayout got = calculate_layout(r.frames, r.trimmed, s);
        EXPECT_EQ(got, r.expected);
        EXPECT_EQ(calculate_atlas_dimensions(got.cols, got.rows, r.trimmed, s),
                  (Size{got.atlas_width, r.atlas_height}));
    }
}

TEST(CalculateLayout, RejectsTextThatIsNoWholeNumber)
{
    // Size or columns text that is no whole number, including empty size text, throws Error from
    // both functions rather than falling back to a default.
    EXPECT_THROW(calculate_layout(4, {8, 8}, settings_with("big", "Auto", "llSetTextureAnim")),
                 Error);
    EXPECT_THROW(calculate_layout(4, {8, 8}, settings_with("1024", "2.5", "llSetTextureAnim")),
                 Error);
    EXPECT_THROW(calculate_atlas_dimensions(2, 2, {8, 8}, settings_with("", "Auto", "Manual UV")),
                 Error);
}

TEST(TrimmedSourceSize, TakesTheWidestAndTallestVisiblePartsSeparately)
{
    const FrameList frames = {
        frame_from(image_from_art({
            "......",
            ".####.",
            "......",
        })),
        frame_from(image_from_art({
            "..#...",
            "..#...",
            "..#...",
        })),
    };
    // The first frame's visible bar is 4 x 1 and the second's 1 x 3; width and height are
    // maximised separately, giving 4 x 3 although no single frame is that big.
    EXPECT_EQ(trimmed_source_size(frames, std::nullopt), (Size{4, 3}));
    // The crop box cuts the first frame's bar down to two pixels.
    EXPECT_EQ(trimmed_source_size(frames, CropBox{0, 0, 3, 2}), (Size{2, 2}));
}

TEST(TrimmedSourceSize, CountsTransparentFramesWholeAndNeverGoesBelowOne)
{
    const FrameList empty_frame = {frame_from(image_from_art({"...", "..."}))};
    // A frame with no visible pixel counts with its full 3 x 2 size rather than zero.
    EXPECT_EQ(trimmed_source_size(empty_frame, std::nullopt), (Size{3, 2}));
    // A crop box reaching past the picture counts with its whole size.
    EXPECT_EQ(trimmed_source_size(empty_frame, CropBox{-1, 0, 5, 2}), (Size{6, 2}));
    // An empty list still yields 1 x 1, so the size never reaches zero.
    EXPECT_EQ(trimmed_source_size(FrameList{}, std::nullopt), (Size{1, 1}));
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

// A 2 x 2 ball at `x` in an otherwise transparent 10 x 6 frame, one row lower each frame.
FramePtr ball_at(int x, int y)
{
    Image image(10, 6);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            image.set_pixel(x + dx, y + dy, {250, 250, 0, 255});
    return frame_from(image);
}

TEST(MotionBox, UnitesTheVisibleBoxesInsideTheCropBox)
{
    const FrameList moving = {ball_at(0, 1), ball_at(4, 2), ball_at(7, 3)};
    // The balls cover x 0..2, 4..6 and 7..9 and y 1..3, 2..4 and 3..5, right and bottom exclusive,
    // so their union is 0, 1, 9, 5; a crop box starting at x = 2 drops the first ball entirely.
    EXPECT_EQ(motion_box(moving, std::nullopt), (Box{0, 1, 9, 5}));
    EXPECT_EQ(motion_box(moving, CropBox{2, 0, 10, 6}), (Box{4, 2, 9, 5}));
    // A blank frame adds nothing; all blank gives the whole crop region.
    const FrameList with_blank = {ball_at(4, 2), frame_from(Image(10, 6))};
    EXPECT_EQ(motion_box(with_blank, std::nullopt), (Box{4, 2, 6, 4}));
    EXPECT_EQ(motion_box({frame_from(Image(10, 6))}, CropBox{1, 1, 5, 5}), (Box{1, 1, 5, 5}));

    ExportSettings s;
    // By default the cell source is one trimmed sprite, 2 x 2; with keep_motion_var it becomes the
    // motion box, 9 - 0 by 5 - 1.
    EXPECT_EQ(cell_source_size(moving, s, std::nullopt), (Size{2, 2}));
    s.keep_motion_var = true;
    EXPECT_EQ(cell_source_size(moving, s, std::nullopt), (Size{9, 4}));
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

TEST(TrimmedSourceSize, RememberedBoundsGiveWhatAFreshScanGives)
{
    // Sprites at different places, one frame blank; one FrameResults serves every crop box in
    // turn, as during a crop drag.
    FrameList frames;
    for (int i = 0; i < 5; ++i) {
        Image image(40, 30);
        for (int y = 3 * i; y < 3 * i + 6; ++y)
            for (int x = 7 * i; x < 7 * i + 5; ++x)
                image.set_pixel(x, y, {1, 2, 3, 255});
        frames.push_back(frame_from(image, 100, i));
    }
    frames.push_back(frame_from(Image(40, 30), 100, 5));
    FrameResults remembered;
    // The boxes include ones past every edge, a 1 x 1 box, one over blank space only and a repeat
    // of the first, so the remembered bounds are reused after both growing and shrinking the box.
    const CropBox boxes[] = {{0, 0, 40, 30}, {10, 5, 30, 20}, {-5, -5, 50, 40}, {30, 0, 40, 10},
                             {8, 4, 9, 5},   {0, 0, 40, 30},  {15, 8, 22, 14},  {35, 25, 40, 30}};
    for (const CropBox& box : boxes) {
        SCOPED_TRACE(testing::Message()
                     << box.left << "," << box.top << "," << box.right << "," << box.bottom);
        // Each pair compares a call that fills or reads remembered with one that scans afresh.
        EXPECT_EQ(trimmed_source_size(frames, box, &remembered), trimmed_source_size(frames, box));
        EXPECT_EQ(motion_box(frames, box, &remembered), motion_box(frames, box));
    }
}

} // namespace
} // namespace vantelle
