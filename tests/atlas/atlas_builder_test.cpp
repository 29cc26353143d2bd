#include "atlas/atlas_builder.h"

#include "base/constants.h"
#include "base/error.h"
#include "imaging/image_ops.h"
#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>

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

// A colour of its own for every frame index, fully opaque.
Rgba colour_of(int index)
{
    return {static_cast<std::uint8_t>(40 + index % 200),
            static_cast<std::uint8_t>(index / 200 * 60),
            static_cast<std::uint8_t>(255 - index % 200), 255};
}

TEST(BuildAtlas, EveryFrameSitsInTheWindowTheScriptsShow)
{
    // The scripts show frame i of a C x R grid as the window from col / C to (col + 1) / C of the
    // texture's width and row / R to (row + 1) / R of its height, whatever the pixel sizes.
    struct Row {
        int frames;
        const char* size;
        const char* columns;
        const char* type;
        Size frame;
    };
    const Row table[] = {
        {13, "1024", "Auto", "llSetTextureAnim", {100, 100}}, // 13 x 1 cells of 78
        {13, "1024", "Auto", "Manual UV", {100, 100}},        // 7 x 2 cells of 146
        {7, "512", "Auto", "llSetTextureAnim", {10, 10}},     // 7 x 1 cells of 73
        {36, "1024", "Auto", "llSetTextureAnim", {64, 64}},   // 6 x 6 cells of 170
        {300, "1024", "1", "Manual UV", {100, 3}},            // 300 rows of 3 pixels
        {12, "1024", "5", "Manual UV", {30, 20}},             // 5 x 3, two cells empty
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.frames << " frames, columns " << r.columns << ", "
                                        << r.type << " on " << r.size);
        FrameList frames;
        for (int i = 0; i < r.frames; ++i)
            frames.push_back(frame_from(solid_image(r.frame.width, r.frame.height, colour_of(i))));
        ExportSettings s;
        s.size_var = r.size;
        s.columns_var = r.columns;
        s.script_type_var = r.type;
        const BuiltAtlas atlas = build_atlas(frames, r.frame, s, std::nullopt);
        const double w = atlas.image.width(), h = atlas.image.height();
        const double window_w = w / atlas.cols, window_h = h / atlas.rows;
        for (int i = 0; i < r.frames; ++i) {
            const int col = i % atlas.cols, row = i / atlas.cols;
            const double left = col * window_w, top = row * window_h;
            // The pixel at the window's centre shows the frame...
            const int cx = static_cast<int>(left + window_w / 2);
            const int cy = static_cast<int>(top + window_h / 2);
            ASSERT_EQ(atlas.image.pixel(cx, cy), colour_of(i)) << "frame " << i;
            // ... and no pixel whose centre lies inside the window shows another frame.
            for (int y = static_cast<int>(top); y < h && y + 0.5 < top + window_h; ++y)
                for (int x = static_cast<int>(left); x < w && x + 0.5 < left + window_w; ++x) {
                    if (x + 0.5 < left || y + 0.5 < top)
                        continue;
                    const Rgba p = atlas.image.pixel(x, y);
                    ASSERT_TRUE(p == colour_of(i) || p == Rgba{})
                        << "frame " << i << " at " << x << "," << y;
                }
        }
    }
}

TEST(CellOffset, CentresCellsOnTheirWindowsRoundingHalfToEven)
{
    struct Row {
        int index, extent, count, cell, offset;
    };
    const Row table[] = {
        {0, 1024, 13, 78, 0},
        {12, 1024, 13, 78, 946},
        {1, 1024, 6, 170, 171},
        {5, 1024, 6, 170, 854},
        {3, 1024, 4, 256, 768},
        {0, 10, 4, 2, 0},
        {1, 10, 4, 2, 3},
        {2, 10, 4, 2, 5},
        {299, 1024, 300, 3, 1021},
        // Exactly half-way: 0.5 goes to 0, 1.5 to 2.
        {0, 3, 1, 2, 0},
        {0, 5, 1, 2, 2},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.index << " of " << r.count << " on " << r.extent);
        EXPECT_EQ(cell_offset(r.index, r.extent, r.count, r.cell), r.offset);
    }
}

// The alpha-weighted mean x of each of the atlas's `rows` bands.
std::vector<double> centres_of_rows(const Image& atlas, int rows)
{
    std::vector<double> centres;
    const int band = atlas.height() / rows;
    for (int r = 0; r < rows; ++r) {
        double sum = 0, weighted = 0;
        for (int y = r * band; y < (r + 1) * band; ++y)
            for (int x = 0; x < atlas.width(); ++x) {
                sum += atlas.pixel(x, y).a;
                weighted += atlas.pixel(x, y).a * (x + 0.5);
            }
        centres.push_back(weighted / sum);
    }
    return centres;
}

TEST(BuildAtlas, KeepsMotionWhenEveryFrameIsCutToOneBox)
{
    // A 2 x 2 ball moving right across a transparent 8 x 2 frame, one frame per row of cells.
    FrameList frames;
    for (int x : {0, 3, 6}) {
        Image image(8, 2);
        for (int y = 0; y < 2; ++y)
            for (int dx = 0; dx < 2; ++dx)
                image.set_pixel(x + dx, y, {0, 0, 255, 255});
        frames.push_back(frame_from(image));
    }
    ExportSettings s;
    s.size_var = "48";
    s.columns_var = "1";
    // Trimmed one by one, the ball is centred in every cell and stands still.
    const BuiltAtlas still = build_atlas(frames, {2, 2}, s, std::nullopt);
    for (const double centre : centres_of_rows(still.image, 3))
        EXPECT_NEAR(centre, 24.0, 0.01);
    // Cut to the shared 8 x 2 box and scaled by 6 into 48 x 12 cells, it keeps its place.
    const Box shared = motion_box(frames, std::nullopt);
    ASSERT_EQ(shared, (Box{0, 0, 8, 2}));
    const BuiltAtlas moving = build_atlas(frames, {8, 2}, s, std::nullopt, shared);
    ASSERT_EQ(moving.image.size(), (Size{48, 36}));
    const std::vector<double> centres = centres_of_rows(moving.image, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centres[static_cast<std::size_t>(i)], 6.0 + 18.0 * i, 0.5) << "frame " << i;
}

TEST(BuildAtlas, RefusesGridsThatWouldLoseFrames)
{
    // 521 frames in one row on 512 pixels would give 1-pixel cells, nine beyond the edge.
    FrameList frames;
    for (int i = 0; i < 521; ++i)
        frames.push_back(frame_from(solid_image(1, 1, {0, 0, 0, 255})));
    ExportSettings s;
    s.size_var = "512";
    EXPECT_THROW(build_atlas(frames, {1, 1}, s, std::nullopt), Error);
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

// Every distinct pixel value of `image`.
std::set<std::array<std::uint8_t, 4>> colours_in(const Image& image)
{
    std::set<std::array<std::uint8_t, 4>> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgba p = image.pixel(x, y);
            colours.insert({p.r, p.g, p.b, p.a});
        }
    return colours;
}

// An n x n board of one-pixel squares, red where x + y is even, blue elsewhere.
Image checker(int n)
{
    Image image(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image.set_pixel(x, y, (x + y) % 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255});
    return image;
}

TEST(PrepareFrame, SharpScalingKeepsPixelArtToItsOwnColours)
{
    using Colours = std::set<std::array<std::uint8_t, 4>>;
    const Colours two = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Colours framed = two;
    framed.insert({0, 0, 0, 0});
    struct Row {
        int cell;
        Colours expected;
    };
    const Row table[] = {
        {144, two},    // 18 times, filling the cell
        {150, framed}, // still 18 times, centred with 3 transparent pixels around
        {8, two},      // as it is
    };
    const Image art = checker(8);
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.cell << "-pixel cell");
        const Image cell =
            prepare_frame(art, r.cell, r.cell, std::nullopt, std::nullopt, CellAids{.sharp = true});
        EXPECT_EQ(colours_in(cell), r.expected);
    }
    const Image placed =
        prepare_frame(art, 150, 150, std::nullopt, std::nullopt, CellAids{.sharp = true});
    EXPECT_EQ(placed.pixel(3, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(placed.pixel(20, 3), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(placed.pixel(21, 3), (Rgba{0, 0, 255, 255}));
    // Without it the usual filter blends the squares' edges.
    EXPECT_GT(colours_in(prepare_frame(art, 144, 144, std::nullopt)).size(), 2u);
    // A frame larger than the cell is shrunk as usual.
    const Image big = checker(16);
    EXPECT_EQ(prepare_frame(big, 10, 10, std::nullopt, std::nullopt, CellAids{.sharp = true}),
              prepare_frame(big, 10, 10, std::nullopt));
}

TEST(PrepareFrame, PaddingFitsTheFrameInsideAndRepeatsItsEdge)
{
    // Enlarged twice into the 4 x 4 inside a 1-pixel margin, whose pixels repeat the edge.
    const Image art = image_from_art({"rg", "bk"});
    const Image cell =
        prepare_frame(art, 6, 6, std::nullopt, std::nullopt, CellAids{.sharp = true, .padding = 1});
    const Image expected = image_from_art({
        "rrrggg",
        "rrrggg",
        "rrrggg",
        "bbbkkk",
        "bbbkkk",
        "bbbkkk",
    });
    EXPECT_EQ(cell, expected) << describe_difference(expected, cell);
    // A padding wider than the cell allows leaves the frame its middle pixel.
    EXPECT_EQ(prepare_frame(art, 3, 3, std::nullopt, std::nullopt, CellAids{.padding = 16}).size(),
              (Size{3, 3}));
}

TEST(PrepareFrame, BleedingColoursOnlyTheTransparentPixels)
{
    // A green disc on transparency, scaled with its soft edge.
    Image disc(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x - 9.5) * (x - 9.5) + (y - 9.5) * (y - 9.5) < 81)
                disc.set_pixel(x, y, {30, 200, 60, 255});
    const Image plain = prepare_frame(disc, 33, 40, std::nullopt);
    const Image bled =
        prepare_frame(disc, 33, 40, std::nullopt, std::nullopt, CellAids{.bleed = true});
    int coloured = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const Rgba before = plain.pixel(x, y), after = bled.pixel(x, y);
            if (before.a != 0) {
                ASSERT_EQ(after, before) << x << "," << y;
                continue;
            }
            ASSERT_EQ(after.a, 0) << x << "," << y;
            coloured += after.r + after.g + after.b > 0;
        }
    EXPECT_EQ(
        coloured, 33 * 40 - [&] {
            int visible = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    visible += plain.pixel(x, y).a != 0;
            return visible;
        }());
}

// `image` with each channel, alpha too, averaged over the 3 x 3 pixels around (the edge
// repeated), straight alpha as a filter unaware of transparency treats it.
Image box_blur(const Image& image)
{
    Image out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int sum[4] = {};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgba p = image.pixel(std::clamp(x + dx, 0, image.width() - 1),
                                               std::clamp(y + dy, 0, image.height() - 1));
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b, sum[3] += p.a;
                }
            out.set_pixel(x, y,
                          {std::uint8_t(sum[0] / 9), std::uint8_t(sum[1] / 9),
                           std::uint8_t(sum[2] / 9), std::uint8_t(sum[3] / 9)});
        }
    return out;
}

// How much darker than the frame's yellow the darkest pixel that shows after a blur is.
int darkest_halo(const Image& atlas)
{
    const Image blurred = box_blur(atlas);
    int darkest = 0;
    for (int y = 0; y < blurred.height(); ++y)
        for (int x = 0; x < blurred.width(); ++x) {
            const Rgba p = blurred.pixel(x, y);
            if (p.a > 0)
                darkest = std::max(darkest, 2 * 250 - p.r - p.g);
        }
    return darkest;
}

TEST(BuildAtlas, BleedingLeavesNoDarkHaloAfterABlur)
{
    // Yellow rings on transparency, four cells filling a 256 x 64 atlas.
    Image ring(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const double d = (x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5);
            if (d < 121 && d > 36)
                ring.set_pixel(x, y, {250, 250, 0, 255});
        }
    const FrameList frames(4, frame_from(ring));
    ExportSettings s;
    s.size_var = "256";
    const int without = darkest_halo(build_atlas(frames, {24, 24}, s, std::nullopt).image);
    s.bleed_var = true;
    const int with = darkest_halo(build_atlas(frames, {24, 24}, s, std::nullopt).image);
    EXPECT_GT(without, 100);
    EXPECT_LE(with, 4);
}

// Whether any texel of `mip` (the atlas reduced by `factor`) that covers a pixel of a frame's own
// area (its cell less `padding`) holds some of another frame's colour: each frame is one pure
// channel.
bool neighbour_shows(const Image& mip, const AtlasGrid& grid, int count, int padding, int factor)
{
    for (int i = 0; i < count; ++i) {
        const CellCorner corner = cell_corner(grid, std::size_t(i));
        const int left = corner.x + padding, top = corner.y + padding;
        const int right = corner.x + grid.layout.cell_w - padding;
        const int bottom = corner.y + grid.layout.cell_h - padding;
        for (int ty = top / factor; ty <= (bottom - 1) / factor; ++ty)
            for (int tx = left / factor; tx <= (right - 1) / factor; ++tx) {
                const Rgba p = mip.pixel(tx, ty);
                const std::uint8_t channels[] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c)
                    if (c != i % 3 && channels[c] != 0)
                        return true;
            }
    }
    return false;
}

TEST(BuildAtlas, PaddingKeepsNeighboursOutOfSmallerTextureLevels)
{
    // Nine frames of red, green and blue in turn on a 3 x 3 grid of 85-pixel cells, whose
    // edges do not fall on the 4-pixel blocks of the second halving.
    FrameList frames;
    for (int i = 0; i < 9; ++i) {
        Rgba colour{0, 0, 0, 255};
        (i % 3 == 0 ? colour.r : i % 3 == 1 ? colour.g : colour.b) = 255;
        frames.push_back(frame_from(solid_image(20, 20, colour)));
    }
    ExportSettings s;
    s.size_var = "256";
    s.script_type_var = SCRIPT_TYPE_MANUAL_UV;
    for (const int padding : {0, 4}) {
        SCOPED_TRACE(testing::Message() << "padding " << padding);
        s.cell_padding_var = std::to_string(padding);
        const BuiltAtlas atlas = build_atlas(frames, {20, 20}, s, std::nullopt);
        const AtlasGrid grid = atlas_grid(9, {20, 20}, read_layout_settings(s));
        ASSERT_EQ(std::pair(grid.layout.cols, grid.layout.rows), std::pair(3, 3));
        ASSERT_NE(grid.layout.cell_w % 4, 0);
        const Image mip2 = reduce(reduce(atlas.image, 2), 2);
        EXPECT_EQ(neighbour_shows(mip2, grid, 9, padding, 4), padding == 0);
    }
}

} // namespace
} // namespace vantelle
