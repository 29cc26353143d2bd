#include "atlas/atlas_builder.h"

#include "base/error.h"
#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::frame_from;
using testing_support::image_from_art;
using testing_support::solid_image;

FrameList numbered_frames(int count)
{
    FrameList frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame_from(solid_image(2, 2, {0, 0, 0, 255}), 100, i));
    return frames;
}

TEST(MakeChunks, CutsBySettingOnlyWhenSplitting)
{
    struct Row {
        bool split;
        const char* size_text;
        int frames;
        std::vector<std::size_t> sizes;
    };
    const Row table[] = {
        {false, "4", 100, {100}},        {false, "64", 0, {0}},     {true, "64", 100, {64, 36}},
        {true, "64", 128, {64, 64}},     {true, "64", 65, {64, 1}}, {true, "64", 64, {64}},
        {true, "abc", 70, {64, 6}},      {true, "0", 3, {1, 1, 1}}, {true, "-5", 2, {1, 1}},
        {true, "10.9", 25, {10, 10, 5}}, {true, "64", 0, {}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.split << " " << r.size_text << " " << r.frames);
        ExportSettings s;
        s.split_var = r.split;
        s.max_frames_per_atlas_var = r.size_text;
        const FrameList frames = numbered_frames(r.frames);
        const std::vector<FrameList> chunks = make_chunks(frames, s);
        std::vector<std::size_t> sizes;
        std::size_t next = 0;
        for (const FrameList& chunk : chunks) {
            sizes.push_back(chunk.size());
            for (const FramePtr& f : chunk)
                EXPECT_EQ(f, frames[next++]) << "chunks keep the records in order";
        }
        EXPECT_EQ(sizes, r.sizes);
    }
}

TEST(PrepareFrame, TrimsScalesToTouchTwoEdgesAndCentres)
{
    // A 2 x 1 red bar in a transparent 6 x 5 frame goes into a 4 x 4 cell: bound by the width,
    // 4 x 2, centred vertically at row 1.
    const Image source = image_from_art({
        "......",
        "......",
        "..rr..",
        "......",
        "......",
    });
    const Image cell = prepare_frame(source, 4, 4, std::nullopt);
    const Image expected = image_from_art({
        "....",
        "rrrr",
        "rrrr",
        "....",
    });
    EXPECT_EQ(cell, expected) << describe_difference(expected, cell);
}

TEST(PrepareFrame, PutsTheOddLeftoverPixelRightOrDown)
{
    const Image source = solid_image(100, 100, {0, 0, 255, 255});
    const Image cell = prepare_frame(source, 101, 100, std::nullopt);
    EXPECT_EQ(cell.pixel(0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(cell.pixel(99, 50), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(cell.pixel(100, 50), (Rgba{0, 0, 0, 0}));
}

TEST(PrepareFrame, UsesOnlyTheCropBox)
{
    // The red pixel lies outside the crop box, so only the green one is trimmed and enlarged.
    const Image source = image_from_art({
        "r...",
        "..g.",
        "....",
    });
    const Image cell = prepare_frame(source, 2, 2, CropBox{1, 1, 4, 3});
    EXPECT_EQ(cell, solid_image(2, 2, {0, 255, 0, 255}));
}

TEST(PrepareFrame, LeavesATransparentFrameEmptyAndRefusesHairlines)
{
    EXPECT_EQ(prepare_frame(image_from_art({"...", "..."}), 5, 3, std::nullopt), Image(5, 3));
    // A 1-pixel line at least twice as long as the cell would scale to zero pixels high.
    const Image line = solid_image(8, 1, {255, 255, 255, 255});
    EXPECT_THROW(prepare_frame(line, 4, 4, std::nullopt), Error);
    EXPECT_NO_THROW(prepare_frame(line, 6, 4, std::nullopt));
}

TEST(BuildAtlas, PlacesCellsRowByRowAndLeavesTheRestTransparent)
{
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    FrameList frames;
    for (const Rgba& c : colours)
        frames.push_back(frame_from(solid_image(4, 4, c)));
    ExportSettings s;
    s.size_var = "512";
    s.columns_var = "2";
    const BuiltAtlas atlas = build_atlas(frames, {4, 4}, s, std::nullopt);
    EXPECT_EQ(atlas.cols, 2);
    EXPECT_EQ(atlas.rows, 2);
    ASSERT_EQ(atlas.image.size(), (Size{512, 512}));
    EXPECT_EQ(atlas.image.pixel(0, 0), colours[0]);
    EXPECT_EQ(atlas.image.pixel(255, 255), colours[0]);
    EXPECT_EQ(atlas.image.pixel(256, 0), colours[1]);
    EXPECT_EQ(atlas.image.pixel(0, 256), colours[2]);
    EXPECT_EQ(atlas.image.pixel(300, 300), (Rgba{0, 0, 0, 0})) << "the empty fourth cell";
}

TEST(BuildAtlas, DropsCellsBeyondTheAtlasEdges)
{
    // 521 frames in one row on 512 pixels: 1-pixel cells, the last nine fall off the edge.
    FrameList frames;
    for (int i = 0; i < 521; ++i)
        frames.push_back(frame_from(solid_image(1, 1, {0, 0, 0, 255})));
    ExportSettings s;
    s.size_var = "512";
    const BuiltAtlas atlas = build_atlas(frames, {1, 1}, s, std::nullopt);
    EXPECT_EQ(atlas.cols, 521);
    EXPECT_EQ(atlas.image.size(), (Size{512, 1}));
    EXPECT_EQ(atlas.image.pixel(511, 0), (Rgba{0, 0, 0, 255}));
}

TEST(BuildAtlas, FailsWhenAFrameCannotBeFitted)
{
    const FrameList frames = {frame_from(solid_image(64, 64, {9, 9, 9, 255})),
                              frame_from(solid_image(64, 1, {9, 9, 9, 255}))};
    ExportSettings s;
    s.size_var = "512";
    s.columns_var = "32";
    EXPECT_THROW(build_atlas(frames, {64, 64}, s, std::nullopt), Error);
}

} // namespace
} // namespace vantelle
