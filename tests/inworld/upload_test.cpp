/*
 * Pins uploaded_side, which turns an atlas side into the power of two it uploads at, under a cap,
 * and upload_texture, which rescales an atlas's pixels to that size.
 */
#include "inworld/upload.h"

#include "base/error.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(UploadedSide, RoundsEachSideToAPowerOfTwoPreferringDown)
{
    struct Row {
        int side, max_side, uploaded;
    };
    // The rows put the switch between 896 and 897 under 1024, so a side rounds up only past seven
    // eighths of the next power of two. So 15 becomes 16, being past 14, but 7 becomes 4, since it
    // is not past 7. The cap then bounds the result, and 4000 gives 2048.
    const Row table[] = {
        {576, 1024, 512},   {768, 1024, 512},   {800, 1024, 512},   {896, 1024, 512},
        {897, 1024, 1024},  {960, 1024, 1024},  {1000, 1024, 1024}, {1014, 1024, 1024},
        {1024, 1024, 1024}, {1, 1024, 1},       {3, 1024, 2},       {7, 1024, 4},
        {15, 1024, 16},     {2048, 1024, 1024}, {1900, 1024, 1024}, {1900, 2048, 2048},
        {1500, 2048, 1024}, {4000, 2048, 2048},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.side << " capped at " << r.max_side);
        EXPECT_EQ(uploaded_side(r.side, r.max_side), r.uploaded);
    }
}

TEST(UploadedSide, RefusesSidesAndCapsThatCannotBe)
{
    EXPECT_THROW(uploaded_side(0), Error);
    EXPECT_THROW(uploaded_side(-5), Error);
    // A cap must itself be a positive power of two, so 1000 and 0 are refused.
    EXPECT_THROW(uploaded_side(512, 1000), Error);
    EXPECT_THROW(uploaded_side(512, 0), Error);
}

TEST(UploadTexture, SqueezesA1024By768AtlasTo1024By512KeepingItsHalves)
{
    Image atlas = testing_support::solid_image(1024, 768, {200, 0, 0, 255});
    // Rows 384 to 767 turn blue, so squeezing 768 rows into 512 puts the seam near row 256. Row
    // 250 comes from about source row 375, which is red, and row 262 from about row 393, which is
    // blue.
    for (int y = 384; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            atlas.set_pixel(x, y, {0, 0, 200, 255});
    const Image uploaded = upload_texture(atlas);
    ASSERT_EQ(uploaded.size(), (Size{1024, 512}));
    EXPECT_EQ(uploaded.pixel(500, 250), (Rgba{200, 0, 0, 255}));
    EXPECT_EQ(uploaded.pixel(500, 262), (Rgba{0, 0, 200, 255}));
    // A higher cap changes nothing here, because 768 rounds down to 512 either way.
    EXPECT_EQ(upload_texture(atlas, 2048).size(), (Size{1024, 512}));
}

} // namespace
} // namespace vantelle
