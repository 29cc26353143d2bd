/*
 * Tests how decoded frames are held in memory. FrameCompactor turns an RGBA canvas into a
 * FrameImage held either as colour indices or as RGBA, and it reuses the picture of an equal
 * previous frame; every form must give back the same pixels. visible_bounds_in is checked against
 * alpha_bounds run on the converted pixels. An RgbaCache with a byte budget must stay bounded
 * while indexed frames are converted again and again, and must hold nothing once the frames are
 * gone. Video frames kept through the loader must stay in their 4:2:0 planes, with repeated
 * pictures shared.
 */
#include "frames/frame_image.h"
#include "frames/indexed_picture.h"
#include "frames/rgba_cache.h"
#include "sources/video_loader.h"

#include "imaging/image_ops.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"
#include "video_clip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantelle {
namespace {

using testing_support::TempFolder;

// Colour index n = (x*7 + y*13 + phase) mod colours. Its low byte goes to red, its high byte to
// green (nonzero only from 256 on) and n*3 to blue, so different n never give the same RGB. Alpha
// alternates 255 and 128 with n's parity. With `holes`, the left three columns, the bottom two
// rows and every fifth diagonal become the default Rgba{}, which adds one more colour: 255 indices
// plus holes make the 256 of the first table row.
Image patterned(int width, int height, int colours, int phase = 0, bool holes = false)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int n = (x * 7 + y * 13 + phase) % colours;
            const bool hole = holes && (x < 3 || y > height - 3 || (x + y) % 5 == 0);
            image.set_pixel(x, y,
                            hole ? Rgba{}
                                 : Rgba{static_cast<std::uint8_t>(n),
                                        static_cast<std::uint8_t>(n >> 8),
                                        static_cast<std::uint8_t>(n * 3),
                                        static_cast<std::uint8_t>(n % 2 ? 255 : 128)});
        }
    return image;
}

// Forces alpha to 255 so the canvas counts as opaque. Since patterned gives each n its own RGB,
// this merges no colours and the count stays as built.
Image opaque(Image image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Rgba c = image.pixel(x, y);
            c.a = 255;
            image.set_pixel(x, y, c);
        }
    return image;
}

TEST(FrameCompactor, HoldsFewColoursAsIndicesAndManyAsRgbaWithTheSamePixels)
{
    FrameCompactor compactor;
    struct Row {
        const char* name;
        Image canvas;
        bool indexed;
        bool opaque;
    };
    // The boundary lies between 256 and 257 colours, holes included. Up to 256 colours are held as
    // indices, more fall back to RGBA, and opaque() must follow the pixels' alpha in either form.
    const Row table[] = {
        {"256 colours with transparency", patterned(96, 64, 255, 0, true), true, false},
        {"opaque, 200 colours", opaque(patterned(95, 65, 200)), true, true},
        {"257 colours", patterned(40, 30, 257), false, false},
        {"opaque, 1000 colours", opaque(patterned(64, 64, 1000)), false, true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const FrameImage image = compactor.compact(row.canvas, nullptr);
        EXPECT_EQ(image.held() != nullptr, row.indexed);
        EXPECT_EQ(image.opaque(), row.opaque);
        EXPECT_EQ(image.size(), row.canvas.size());
        if (row.indexed) {
            // One byte a pixel against four: the 96 x 64 canvas has 24576 bytes, so the 6144 index
            // bytes plus whatever the palette takes must stay under 8192.
            EXPECT_LT(image.held_bytes(), row.canvas.byte_size() / 3);
        }
        EXPECT_TRUE(*image.pixels() == row.canvas);
    }
}

TEST(FrameCompactor, SharesThePictureOfAnEqualPreviousFrame)
{
    FrameCompactor compactor;
    const Image canvas = patterned(20, 10, 30, 0, true);
    const FrameImage first = compactor.compact(canvas, nullptr);
    // Passing the earlier frame lets the compactor compare pixels and reuse its picture when they
    // are equal. Phase 1 shifts every index, so `changed` gets a picture of its own.
    const FrameImage repeat = compactor.compact(canvas, &first);
    const FrameImage changed = compactor.compact(patterned(20, 10, 30, 1, true), &repeat);
    EXPECT_TRUE(repeat.shares_picture_with(first));
    EXPECT_FALSE(changed.shares_picture_with(repeat));
    EXPECT_TRUE(repeat == canvas);
    EXPECT_FALSE(changed == canvas);
}

TEST(VisibleBoundsIn, FindsWhatAlphaBoundsFindsInThePixels)
{
    FrameCompactor compactor;
    // A ragged sprite whose column 12 has alpha 1, so a pixel with the lowest nonzero alpha is in
    // play for both functions.
    Image sprite(30, 20);
    for (int y = 6; y < 15; ++y)
        for (int x = 9 + y % 3; x < 24 - y % 4; ++x)
            sprite.set_pixel(x, y, Rgba{200, 10, 10, static_cast<std::uint8_t>(x == 12 ? 1 : 255)});
    const FrameImage pictures[] = {
        compactor.compact(sprite, nullptr),                       // indexed with transparency
        compactor.compact(opaque(patterned(30, 20, 9)), nullptr), // indexed, opaque
        FrameImage(opaque(patterned(30, 20, 900))),               // RGBA, opaque
        FrameImage(sprite),                                       // RGBA with transparency
    };
    // Regions cover the whole picture, inner boxes, boxes past every edge, ones wholly outside, an
    // empty one (left equal to right) and an inverted one (right before left). Both functions must
    // agree on clipping and on empty results.
    const Box regions[] = {{0, 0, 30, 20},  {10, 7, 20, 12}, {-5, -5, 40, 30}, {11, 0, 13, 20},
                           {0, 14, 30, 20}, {25, 0, 30, 20}, {40, 40, 50, 50}, {5, 5, 5, 9},
                           {8, 8, 3, 3},    {-10, 6, 10, 7}};
    for (std::size_t p = 0; p < std::size(pictures); ++p)
        for (const Box& region : regions) {
            SCOPED_TRACE(testing::Message()
                         << "picture " << p << ", region " << region.left << "," << region.top
                         << "," << region.right << "," << region.bottom);
            EXPECT_EQ(visible_bounds_in(pictures[p], region),
                      alpha_bounds(*pictures[p].pixels(), region));
        }
}

TEST(RgbaCache, KeepsWithinItsBudgetAndGivesEverythingBackWhenFramesGo)
{
    const std::shared_ptr<RgbaCache> cache = RgbaCache::make();
    FrameCompactor compactor(cache);
    const std::size_t frame_bytes = 64 * 64 * 4;
    // The budget holds three 64 x 64 frames of 16384 bytes each, far fewer than the 40 frames read
    // twice, so the cache must give up buffers as it converts.
    cache->set_budget(3 * frame_bytes);
    std::vector<Image> canvases;
    std::vector<FrameImage> frames;
    for (int i = 0; i < 40; ++i) {
        canvases.push_back(patterned(64, 64, 200, i, i % 2 == 0));
        frames.push_back(compactor.compact(canvases.back(), nullptr));
    }
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_TRUE(*frames[i].cached_pixels() == canvases[i]) << "frame " << i;
            // The budget, the few most recent kept anyway, and buffers waiting for reuse.
            ASSERT_LE(cache->bytes_held(), 3 * frame_bytes + 8 * frame_bytes);
        }

    frames.clear();
    // Only once the frames are gone and spare buffers are released must bytes_held reach zero.
    cache->release_spare_buffers();
    EXPECT_EQ(cache->bytes_held(), 0u);
}

TEST(VideoFrames, AreHeldInTheirPlanesAndRepeatsShareOnePicture)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    TempFolder temp;
    std::vector<Image> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(opaque(patterned(201, 121, 250, i * 40)));
    const std::filesystem::path clip = temp.path() / "clip.mov";
    testing_support::write_yuv420_clip(clip, pictures, std::nullopt);
    FrameList frames;
    testing_support::keep_video(clip, 10.0, 100, 500, frames); // every picture shown twice
    ASSERT_EQ(frames.size(), 6u);
    // 4:2:0 with odd sides: a full luma plane and two chroma planes of 101 x 61, their rows
    // padded as the decoder pads them; well under half of RGBA.
    const std::size_t planar = 201 * 121 + 2 * 101 * 61;
    const std::size_t rgba = 201 * 121 * 4;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_NE(frames[i]->image.held(), nullptr);
        EXPECT_GE(frames[i]->image.held_bytes(), planar);
        EXPECT_LT(frames[i]->image.held_bytes(), rgba / 2);
        EXPECT_TRUE(frames[i]->image.opaque());
        // i ^ 1 pairs frames 0-1, 2-3 and 4-5, the two showings of one picture, so each frame must
        // share with its partner; frames from different pictures must not.
        EXPECT_EQ(frames[i]->image.shares_picture_with(frames[i ^ 1]->image), true);
    }
    EXPECT_FALSE(frames[1]->image.shares_picture_with(frames[2]->image));
}

} // namespace
} // namespace vantelle
