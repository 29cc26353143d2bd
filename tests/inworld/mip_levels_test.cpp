/*
 * Checks halve, which averages each 2 x 2 block into one pixel, weighting colour by alpha and
 * rounding halves up. It also checks mip_level, which applies halve once per level, stops
 * shrinking a side at one pixel, and refuses a level out of range.
 */
#include "inworld/mip_levels.h"

#include "base/error.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(Halve, AveragesEachBlockWeightingColoursByAlpha)
{
    struct Row {
        const char* name;
        Rgba block[4];
        Rgba expected;
    };
    // Worked example from the first row: red (10 + 11 + 10 + 10) / 4 = 10.25 rounds to 10, green 2
    // / 4 = 0.5 rounds up to 1, and blue 255 / 4 = 63.75 rounds to 64. In the third row, red is
    // 255 * 510 / 680 = 191.25, giving 191, and alpha is 680 / 4 = 170.
    const Row table[] = {
        {"opaque colours average, half up",
         {{10, 0, 255, 255}, {11, 0, 0, 255}, {10, 1, 0, 255}, {10, 1, 0, 255}},
         {10, 1, 64, 255}},
        // A transparent pixel's stored black must not darken the visible one.
        {"transparent neighbours keep the colour",
         {{200, 100, 50, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {200, 100, 50, 64}},
        {"half-transparent pixels weigh less",
         {{255, 0, 0, 255}, {0, 0, 255, 85}, {255, 0, 0, 255}, {0, 0, 255, 85}},
         {191, 0, 64, 170}},
        {"all transparent stays clear",
         {{9, 9, 9, 0}, {50, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
         {0, 0, 0, 0}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        Image block(2, 2);
        block.set_pixel(0, 0, r.block[0]);
        block.set_pixel(1, 0, r.block[1]);
        block.set_pixel(0, 1, r.block[2]);
        block.set_pixel(1, 1, r.block[3]);
        const Image half = halve(block);
        ASSERT_EQ(half.size(), (Size{1, 1}));
        EXPECT_EQ(half.pixel(0, 0), r.expected);
    }
}

TEST(MipLevel, HalvesOncePerLevelDownToOnePixel)
{
    const Image texture = testing_support::solid_image(64, 16, {1, 2, 3, 255});
    EXPECT_EQ(mip_level(texture, 0), texture);
    // 64 x 16 halved four times is 4 x 1.
    EXPECT_EQ(mip_level(texture, 4).size(), (Size{4, 1}));
    EXPECT_EQ(mip_level(texture, 4).pixel(3, 0), (Rgba{1, 2, 3, 255}));
    // 8 >> 4 would be 0, but a side never drops below one pixel.
    EXPECT_EQ(mip_level(testing_support::solid_image(8, 1, {}), 4).size(), (Size{1, 1}));
    // Level 5 is refused for this texture, and so is any negative level.
    EXPECT_THROW(mip_level(texture, 5), Error);
    EXPECT_THROW(mip_level(texture, -1), Error);
}

} // namespace
} // namespace vantelle
