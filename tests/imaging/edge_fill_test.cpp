#include "imaging/edge_fill.h"

#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::image_from_art;

TEST(EnlargeBy, MakesEveryPixelAWholeBlock)
{
    const Image got = enlarge_by(image_from_art({"r.", "gb"}), 2);
    const Image expected = image_from_art({"rr..", "rr..", "ggbb", "ggbb"});
    EXPECT_EQ(got, expected) << describe_difference(expected, got);
    EXPECT_EQ(enlarge_by(expected, 1), expected);
}

TEST(ExtrudeEdges, ContinuesTheInnerBoxOutwardAndLeavesItAlone)
{
    Image image = image_from_art({
        "kkkkk",
        "kr.gk",
        "kbh#k",
        "kkkkk",
    });
    extrude_edges(image, {1, 1, 4, 3});
    const Image expected = image_from_art({
        "rr.gg",
        "rr.gg",
        "bbh##",
        "bbh##",
    });
    EXPECT_EQ(image, expected) << describe_difference(expected, image);

    Image untouched = expected;
    extrude_edges(untouched, {5, 0, 9, 4}); // lies beside the picture
    EXPECT_EQ(untouched, expected);
}

TEST(BleedIntoTransparency, GivesTransparentPixelsTheNearestVisibleColour)
{
    // Each transparent pixel takes the nearer visible one's colour with alpha 0; the blue pixel
    // lies outside the region, so it gives its colour to nothing.
    Image image = image_from_art({
        "r....g.",
        ".......",
        "h.....b",
    });
    bleed_into_transparency(image, {0, 0, 6, 3});
    const Rgba red{255, 0, 0, 0}, green{0, 255, 0, 0}, white{255, 255, 255, 0};
    const struct {
        int x, y;
        Rgba expected;
    } table[] = {
        {0, 0, {255, 0, 0, 255}}, // visible pixels keep their colour and alpha
        {5, 0, {0, 255, 0, 255}},
        {0, 2, {255, 255, 255, 128}},
        {1, 0, red},
        {4, 0, green},
        {4, 1, green},
        {1, 2, white},
        {5, 2, green}, // blue is nearer, but outside the region
        {0, 1, red},   // as near to red as to the half-white pixel: the first reached wins
        {6, 1, {}},    // outside the region
        {6, 2, {0, 0, 255, 255}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        EXPECT_EQ(image.pixel(row.x, row.y), row.expected);
    }

    Image empty(3, 3);
    bleed_into_transparency(empty, {0, 0, 3, 3});
    EXPECT_EQ(empty, Image(3, 3));
}

} // namespace
} // namespace vantelle
