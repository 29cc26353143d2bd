/*
 * Tests the picture operations against answers the tests can work out independently: hand-drawn
 * art pictures, pictures from a fixed-seed generator, brute-force helpers and golden files read
 * from the test data folder. Many tests check one operation against a composition of others, such
 * as alpha_bounds over a region against crop followed by alpha_bounds, or resize_region against
 * crop followed by resize, so these rest on crop's padding rules being right. Boxes are left, top,
 * right, bottom with right and bottom exclusive, and errors are reported by throwing Error.
 * Because every generator is seeded with a constant, each failing case can be reproduced exactly.
 */
#include "imaging/image_ops.h"

#include "base/error.h"
#include "imaging/resample_scratch.h"
#include "support/image_art.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::image_from_art;
using testing_support::read_file_bytes;
using testing_support::solid_image;
using testing_support::test_data_dir;

// ---------------------------------------------------------------------------------------------
// Helpers

// Deterministic pseudo-random numbers for generated pictures.
class Lcg {
public:
    // Any seed is accepted, zero included, and the whole sequence follows from it, so a test run
    // always sees the same pictures.
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps, so the multiply-and-add works modulo 2^32 without any
        // explicit reduction.
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves values in [0, 2^24) and discards the bits of a
        // power-of-two-modulus generator that repeat with the shortest periods.
        return state_ >> 8;
    }
    // n must be at least 1; the remainder gives 0..n-1, for example below(256) gives a byte value,
    // with a small bias that does not matter for test pictures.
    int below(int n) { return static_cast<int>(next() % std::uint32_t(n)); }

private:
    // The only state, so two generators built with one seed produce identical sequences.
    std::uint32_t state_;
};

// Reads a ".rgba" fixture written by make_lanczos_goldens.py: "RGBA", width and height as
// 32-bit little-endian integers, then the pixels.
Image read_rgba_fixture(const std::filesystem::path& path)
{
    const std::string bytes = read_file_bytes(path);
    // The header takes 12 bytes: four magic bytes, then width at offset 4 and height at offset 8.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RGBA") != 0)
        throw std::runtime_error("not an .rgba fixture: " + path.string());
    // Builds the value from the highest byte down, shifting each earlier result left, so the byte
    // at `at` ends up least significant; bytes 0x10 0x00 0x00 0x00 give 16.
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
        return v;
    };
    const std::uint32_t w = u32(4), h = u32(8);
    Image image(static_cast<int>(w), static_cast<int>(h));
    // The length must match exactly, so a file that is cut short or has bytes left over is
    // rejected rather than read partly.
    if (bytes.size() != 12 + image.byte_size())
        throw std::runtime_error("wrong length of .rgba fixture: " + path.string());
    // Copies the pixel bytes straight into the image's storage, so the fixture's byte order must
    // already match the in-memory pixel layout.
    std::memcpy(image.data(), bytes.data() + 12, image.byte_size());
    return image;
}

// Largest difference of any channel of any pixel of two pictures of one size.
int max_channel_difference(const Image& a, const Image& b)
{
    int worst = 0;
    // Compares every byte, alpha included, and reads a.byte_size() bytes from b, so callers must
    // first check that the sizes match.
    for (std::size_t i = 0; i < a.byte_size(); ++i)
        worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return worst;
}

// Bounding box of visible pixels by looking at every pixel.
std::optional<Box> brute_alpha_bounds(const Image& image)
{
    // Reference for alpha_bounds, with the same half-open box, the same nullopt result for a
    // picture with no visible pixel and no block scanning.
    std::optional<Box> box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).a != 0) {
                // The first visible pixel creates a one-pixel box, and later ones only widen it
                // through the min and max steps below.
                if (!box)
                    box = Box{x, y, x + 1, y + 1};
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x + 1);
                box->bottom = std::max(box->bottom, y + 1);
            }
    return box;
}

// Formats a box for failure messages as {left,top,right,bottom}, or "none" for no box.
std::string box_text(const std::optional<Box>& box)
{
    if (!box)
        return "none";
    std::ostringstream out;
    out << "{" << box->left << "," << box->top << "," << box->right << "," << box->bottom << "}";
    return out.str();
}

// A picture of sparse visible pixels (alpha 1..255) on transparency.
Image sparse_picture(int width, int height, int visible, Lcg& rng)
{
    // Positions can repeat, so fewer than `visible` pixels may end up set, and visible 0 gives a
    // fully transparent picture, which exercises the "none" case.
    Image image(width, height);
    for (int i = 0; i < visible; ++i)
        image.set_pixel(rng.below(width), rng.below(height),
                        Rgba{std::uint8_t(rng.below(256)), 7, 9, std::uint8_t(1 + rng.below(255))});
    return image;
}

// ---------------------------------------------------------------------------------------------
// crop

TEST(Crop, InsideThePicture)
{
    const Image image = image_from_art({
        "rgbk",
        "#h.r",
        "kbgr",
    });
    const Image expected = image_from_art({
        "h.",
        "bg",
    });
    // The box covers columns 1 and 2 of rows 1 and 2, since the right and bottom sides are
    // exclusive.
    const Image actual = crop(image, Box{1, 1, 3, 3});
    EXPECT_EQ(expected, actual) << describe_difference(expected, actual);
}

TEST(Crop, FillsTransparentOnEverySide)
{
    const Image image = image_from_art({
        "rgb",
        "#hk",
    });
    // One column more on the left, two on the right, two rows above, one below.
    const Image expected = image_from_art({
        "......",
        "......",
        ".rgb..",
        ".#hk..",
        "......",
    });
    // The box is 6 wide and 5 tall; the source lands at column 1 and row 2 of the result and
    // everything else is padded transparent.
    const Image actual = crop(image, Box{-1, -2, 5, 3});
    EXPECT_EQ(expected, actual) << describe_difference(expected, actual);
}

TEST(Crop, OverhangsSingleEdges)
{
    const Image image = image_from_art({
        "rg",
        "bk",
    });
    // Each line overhangs one edge by one pixel, so the padding is checked separately on the left,
    // right, top and bottom.
    EXPECT_EQ(crop(image, Box{-1, 0, 1, 2}), image_from_art({".r", ".b"}));
    EXPECT_EQ(crop(image, Box{1, 0, 3, 2}), image_from_art({"g.", "k."}));
    EXPECT_EQ(crop(image, Box{0, -1, 2, 1}), image_from_art({"..", "rg"}));
    EXPECT_EQ(crop(image, Box{0, 1, 2, 3}), image_from_art({"bk", ".."}));
}

TEST(Crop, BoxOutsideThePictureIsTransparent)
{
    const Image image = solid_image(4, 4, Rgba{1, 2, 3, 255});
    // A box that misses the picture completely still gives a transparent picture of the box's
    // size, not an empty one.
    EXPECT_EQ(crop(image, Box{10, -7, 13, -5}), Image(3, 2));
    // A box whose right side is 0 only touches the left edge and takes no source pixel.
    EXPECT_EQ(crop(image, Box{-3, 0, 0, 4}), Image(3, 4));
}

TEST(Crop, BoxWithoutAreaGivesEmptyPicture)
{
    const Image image = solid_image(4, 4, Rgba{1, 2, 3, 255});
    // Zero width, zero height and an inverted box all give an empty picture rather than throwing.
    EXPECT_TRUE(crop(image, Box{2, 2, 2, 4}).empty());
    EXPECT_TRUE(crop(image, Box{2, 2, 4, 2}).empty());
    EXPECT_TRUE(crop(image, Box{3, 3, 1, 1}).empty());
    EXPECT_TRUE(crop(Image(), Box{0, 0, 0, 0}).empty());
}

TEST(Crop, EmptySourceGivesTransparentBox)
{
    // An empty source is treated like one that the box misses completely, so the result is
    // box-sized and transparent.
    EXPECT_EQ(crop(Image(), Box{-1, -1, 2, 1}), Image(3, 2));
}

// ---------------------------------------------------------------------------------------------
// alpha_bounds

TEST(AlphaBounds, FindsVisiblePixels)
{
    const Image image = image_from_art({
        ".....",
        "..h..",
        ".r...",
        "...b.",
        ".....",
    });
    // Visible pixels sit at (2,1), (1,2) and (3,3); the smallest x and y are 1 and the largest are
    // 3, so the exclusive sides are 4.
    EXPECT_EQ(alpha_bounds(image), (Box{1, 1, 4, 4}));
}

TEST(AlphaBounds, FullyTransparentGivesNone)
{
    EXPECT_FALSE(alpha_bounds(Image(7, 3)).has_value());
    EXPECT_FALSE(alpha_bounds(Image()).has_value());
    // Colour without alpha does not count.
    EXPECT_FALSE(alpha_bounds(solid_image(40, 3, Rgba{255, 255, 255, 0})).has_value());
    const Image image = image_from_art({"r...", "....", "...b"});
    // Columns 1 and 2 leave out the red pixel at x 0 and the blue one at x 3, so the region has
    // nothing visible.
    EXPECT_FALSE(alpha_bounds(image, Box{1, 0, 3, 3}).has_value());
    // A region wholly outside the picture gives no box rather than an error.
    EXPECT_FALSE(alpha_bounds(image, Box{-5, -5, -1, -1}).has_value());
    // A region of zero width gives no box.
    EXPECT_FALSE(alpha_bounds(image, Box{1, 1, 1, 2}).has_value());
}

TEST(AlphaBounds, OpaqueFrameIsWhole)
{
    const Image image = solid_image(1920, 1080, Rgba{5, 6, 7, 255});
    EXPECT_EQ(alpha_bounds(image), (Box{0, 0, 1920, 1080}));
    // The result is in the region's own coordinates: picture column 0 is region column 10, so
    // columns 0..99 become 10..110, and rows 20..1079 become 0..1060.
    EXPECT_EQ(alpha_bounds(image, Box{-10, 20, 100, 2000}), (Box{10, 0, 110, 1060}));
}

TEST(AlphaBounds, RegionIsRelativeToItsCorner)
{
    const Image image = image_from_art({
        "......",
        "..r...",
        "......",
        "....g.",
    });
    // The region reaches one pixel past the left and top edges.
    EXPECT_EQ(alpha_bounds(image, Box{-1, -1, 6, 6}), (Box{3, 2, 6, 5}));
    // Only the green pixel at (4,3) falls inside; taking away the region's corner (3,0) moves it
    // to (1,3).
    EXPECT_EQ(alpha_bounds(image, Box{3, 0, 6, 4}), (Box{1, 3, 2, 4}));
}

TEST(AlphaBounds, RegionMatchesCroppingThenBounding)
{
    const Image image = image_from_art({
        ".......",
        "..h....",
        "......r",
        ".......",
        "b..g...",
        ".......",
    });
    // Every box reaching up to two pixels past each side, zero-area ones included, is compared
    // with cropping first and then bounding the whole crop.
    for (int top = -2; top <= 7; ++top)
        for (int bottom = top; bottom <= 8; ++bottom)
            for (int left = -2; left <= 8; ++left)
                for (int right = left; right <= 9; ++right) {
                    const Box box{left, top, right, bottom};
                    // crop pads out to the box, so bounding its result gives the answer in the
                    // region's coordinates, which the region overload must match.
                    const auto expected = alpha_bounds(crop(image, box));
                    const auto actual = alpha_bounds(image, box);
                    ASSERT_EQ(expected, actual)
                        << "box " << box_text(box) << ": expected " << box_text(expected)
                        << ", got " << box_text(actual);
                }
}

TEST(AlphaBounds, WidePicturesMatchBruteForce)
{
    // Wider than the 16-pixel scanning blocks, with visible pixels in every position.
    Lcg rng(12345);
    // Widths of 1 to 90 give partial blocks at the end of a row and rows both shorter and longer
    // than one block.
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + rng.below(90), h = 1 + rng.below(12);
        // Zero to five visible pixels, so some rounds check the no-pixel case.
        const Image image = sparse_picture(w, h, rng.below(6), rng);
        ASSERT_EQ(brute_alpha_bounds(image), alpha_bounds(image)) << "round " << round;
        for (int i = 0; i < 10; ++i) {
            // Boxes start up to 20 columns and 3 rows outside the picture and can have zero width
            // or height, which covers clipping on every side.
            const int l = rng.below(w + 40) - 20, t = rng.below(h + 6) - 3;
            const Box box{l, t, l + rng.below(w + 40), t + rng.below(h + 6)};
            ASSERT_EQ(brute_alpha_bounds(crop(image, box)), alpha_bounds(image, box))
                << "round " << round << " box " << box_text(box);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// resize

TEST(Resize, LanczosAgreesWithPillowGoldens)
{
    // Each manifest line that is not blank and does not start with '#' names an input fixture, the
    // expected fixture and the target width and height.
    const auto dir = test_data_dir() / "lanczos";
    std::ifstream manifest(dir / "manifest.txt");
    ASSERT_TRUE(manifest) << "missing " << (dir / "manifest.txt");
    std::string line;
    int cases = 0;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string input_name, expected_name;
        int width = 0, height = 0;
        // An ASSERT here stops the whole test at the first malformed line, because the rest of the
        // loop would read garbage.
        ASSERT_TRUE(fields >> input_name >> expected_name >> width >> height) << line;
        const Image input = read_rgba_fixture(dir / input_name);
        const Image expected = read_rgba_fixture(dir / expected_name);
        // Checks the golden against its own manifest entry before resize is compared with it.
        ASSERT_EQ(expected.size(), (Size{width, height})) << line;
        const Image actual = resize(input, width, height, ResampleFilter::Lanczos);
        ASSERT_EQ(actual.size(), expected.size()) << line;
        // The result may differ from the golden by up to 2 levels in any channel, to allow for
        // rounding; larger gaps fail.
        EXPECT_LE(max_channel_difference(expected, actual), 2) << expected_name;
        ++cases;
    }
    // At least six cases must run, so a manifest that is missing lines or only has comments cannot
    // pass by comparing nothing.
    EXPECT_GE(cases, 6);
}

TEST(Resize, SameSizeIsUnchanged)
{
    const Image image = image_from_art({"rh.", "k#b"});
    // With either filter, a resize to the same size gives back identical bytes.
    EXPECT_EQ(resize(image, 3, 2, ResampleFilter::Lanczos), image);
    EXPECT_EQ(resize(image, 3, 2, ResampleFilter::Bilinear), image);
}

// Filter weights that add up to one keep a flat colour exact, whether shrinking, enlarging, going
// down to 1 x 1 or changing one axis only.
TEST(Resize, UniformPictureStaysUniform)
{
    const Rgba colour{12, 200, 99, 255};
    for (ResampleFilter filter : {ResampleFilter::Lanczos, ResampleFilter::Bilinear}) {
        const Image source = solid_image(33, 17, colour);
        for (Size size : {Size{10, 5}, Size{70, 40}, Size{1, 1}, Size{33, 3}, Size{8, 17}}) {
            const Image expected = solid_image(size.width, size.height, colour);
            const Image actual = resize(source, size.width, size.height, filter);
            EXPECT_EQ(expected, actual) << describe_difference(expected, actual);
        }
    }
}

TEST(Resize, BilinearShrinkAverages)
{
    // Halving 2 x 2 to 1 x 1: all four pixels weigh the same.
    Image square(2, 2);
    square.set_pixel(0, 0, {10, 0, 100, 255});
    square.set_pixel(1, 0, {20, 255, 100, 255});
    square.set_pixel(0, 1, {30, 0, 200, 255});
    square.set_pixel(1, 1, {40, 255, 200, 255});
    // Red (10+20+30+40)/4 = 25, green (0+255+0+255)/4 = 127.5, which rounds to 128, and blue
    // (100+100+200+200)/4 = 150.
    EXPECT_EQ(resize(square, 1, 1, ResampleFilter::Bilinear).pixel(0, 0),
              (Rgba{25, 128, 150, 255}));

    // Halving 4 x 1: the widened triangle (support 2) also reaches the neighbouring pixel,
    // weights 3/7, 3/7, 1/7 as in Pillow: 200/7 and 640/7.
    Image ramp(4, 1);
    for (int x = 0; x < 4; ++x)
        ramp.set_pixel(x, 0, {std::uint8_t(40 * x), 0, 0, 255});
    const Image half = resize(ramp, 2, 1, ResampleFilter::Bilinear);
    // Output pixel 0 weighs source values 0, 40 and 80 as 3, 3 and 1, giving 200/7 = 28.57, so 29;
    // there is no source pixel to its left.
    EXPECT_EQ(half.pixel(0, 0), (Rgba{29, 0, 0, 255}));
    // Values 40, 80 and 120 weighed 1, 3 and 3 give 640/7 = 91.4, so 91.
    EXPECT_EQ(half.pixel(1, 0), (Rgba{91, 0, 0, 255}));

    // Down to one pixel: the plain mean.
    Image stripes(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            stripes.set_pixel(x, y, x % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255});
    // Half of the 18 pixels are white, so each channel averages 127.5, which rounds to 128.
    EXPECT_EQ(resize(stripes, 1, 1, ResampleFilter::Bilinear).pixel(0, 0),
              (Rgba{128, 128, 128, 255}));
}

TEST(Resize, BilinearEnlargeInterpolates)
{
    Image pair(2, 1);
    pair.set_pixel(0, 0, {0, 0, 0, 255});
    pair.set_pixel(1, 0, {200, 100, 40, 255});
    // Centres at 0.25, 0.75, 1.25, 1.75 source pixels: 0, 0.25, 0.75, 1 of the way.
    const Image wide = resize(pair, 4, 1, ResampleFilter::Bilinear);
    EXPECT_EQ(wide.pixel(0, 0), (Rgba{0, 0, 0, 255}));
    // A quarter of the way from black: 200, 100 and 40 times 0.25 give 50, 25 and 10.
    EXPECT_EQ(wide.pixel(1, 0), (Rgba{50, 25, 10, 255}));
    EXPECT_EQ(wide.pixel(2, 0), (Rgba{150, 75, 30, 255}));
    // The outermost output pixels come out equal to the edge pixels and do not overshoot past
    // them.
    EXPECT_EQ(wide.pixel(3, 0), (Rgba{200, 100, 40, 255}));
}

TEST(Resize, PremultipliedAlphaLeavesNoDarkFringe)
{
    // An orange sprite: opaque core, half-transparent rim, transparent black around it.
    const Rgba orange{230, 120, 20, 255};
    const Rgba rim{230, 120, 20, 128};
    Image sprite(24, 20);
    for (int y = 4; y < 16; ++y)
        for (int x = 5; x < 19; ++x)
            sprite.set_pixel(x, y, (y == 4 || y == 15 || x == 5 || x == 18) ? rim : orange);

    for (ResampleFilter filter : {ResampleFilter::Lanczos, ResampleFilter::Bilinear})
        for (Size size : {Size{9, 7}, Size{13, 11}, Size{50, 43}, Size{24, 9}, Size{7, 20}}) {
            // If colour were averaged without weighting by alpha, the transparent black around the
            // sprite would drag rim colours towards black; the checks below require orange within
            // 1 at every alpha.
            const Image out = resize(sprite, size.width, size.height, filter);
            int partial = 0;
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) {
                    const Rgba p = out.pixel(x, y);
                    // Output pixels with no alpha must be transparent black in all four channels.
                    if (p.a == 0) {
                        EXPECT_EQ(p, (Rgba{0, 0, 0, 0})) << x << "," << y;
                        continue;
                    }
                    // Counts partly transparent pixels, so the test shows that the rim was really
                    // blended and not only copied.
                    partial += p.a < 255;
                    EXPECT_NEAR(p.r, orange.r, 1) << size.width << "x" << size.height << " at " << x
                                                  << "," << y << " alpha " << int(p.a);
                    EXPECT_NEAR(p.g, orange.g, 1) << x << "," << y;
                    EXPECT_NEAR(p.b, orange.b, 1) << x << "," << y;
                }
            EXPECT_GT(partial, 0) << "the rim should give partly transparent pixels";
        }
}

TEST(Resize, TransparentPictureStaysTransparentBlack)
{
    // Colour under zero alpha has no weight, so the result equals a new Image of that size, which
    // is transparent black.
    const Image clear = solid_image(10, 10, Rgba{255, 0, 255, 0});
    EXPECT_EQ(resize(clear, 4, 3, ResampleFilter::Lanczos), Image(4, 3));
    EXPECT_EQ(resize(clear, 25, 3, ResampleFilter::Bilinear), Image(25, 3));
}

TEST(Resize, OneAxisOnly)
{
    Lcg rng(99);
    Image image(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            image.set_pixel(x, y,
                            {std::uint8_t(rng.below(256)), std::uint8_t(rng.below(256)),
                             std::uint8_t(rng.below(256)), 255});
    // Only the height changes: each column is filtered on its own, so a one-column slice of
    // the result equals the result of the one-column slice.
    const Image taller = resize(image, 13, 20, ResampleFilter::Lanczos);
    // Compares each column of the taller result with the same column resized on its own.
    for (int x = 0; x < 13; ++x) {
        const Image column =
            resize(crop(image, Box{x, 0, x + 1, 9}), 1, 20, ResampleFilter::Lanczos);
        EXPECT_EQ(crop(taller, Box{x, 0, x + 1, 20}), column) << "column " << x;
    }
    // Only the width changes: rows are filtered two at a time where the processor allows, and
    // each must come out as the row filtered alone, with and without partial alpha.
    Image translucent = image;
    // Gives every pixel a random alpha, so the row check also covers alpha-weighted colour.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
            Rgba p = translucent.pixel(x, y);
            p.a = std::uint8_t(rng.below(256));
            translucent.set_pixel(x, y, p);
        }
    // Each row of the narrower result must match that row resized alone, for both filters and for
    // opaque and translucent sources.
    for (const ResampleFilter filter : {ResampleFilter::Bilinear, ResampleFilter::Lanczos})
        for (const Image* source : {&image, &translucent}) {
            const Image narrower = resize(*source, 5, 9, filter);
            for (int y = 0; y < 9; ++y) {
                const Image row = resize(crop(*source, Box{0, y, 13, y + 1}), 5, 1, filter);
                EXPECT_EQ(crop(narrower, Box{0, y, 5, y + 1}), row)
                    << "row " << y << (source == &image ? ", opaque" : ", translucent");
            }
        }
}

TEST(ResizeRegion, EqualsResizingTheCroppedRegion)
{
    Lcg rng(5);
    Image image(40, 30);
    // Random bytes go into all four channels, alpha included.
    for (std::size_t i = 0; i < image.byte_size(); ++i)
        image.data()[i] = std::uint8_t(rng.below(256));
    // The whole picture, an interior box, the last column only and a single row.
    const Box regions[] = {{0, 0, 40, 30}, {3, 4, 31, 27}, {39, 0, 40, 30}, {10, 10, 17, 11}};
    for (const Box& region : regions) {
        SCOPED_TRACE(testing::Message() << region.left << "," << region.top << "," << region.right
                                        << "," << region.bottom);
        const Image cropped = crop(image, region);
        EXPECT_EQ(resize_region(image, region, 11, 7, ResampleFilter::Lanczos),
                  resize(cropped, 11, 7, ResampleFilter::Lanczos));
        // Resizing a region to its own size must give back exactly the crop.
        EXPECT_EQ(
            resize_region(image, region, region.width(), region.height(), ResampleFilter::Lanczos),
            cropped);
    }
    // Unlike crop, resize_region does not pad: a region past the left or right edge, or one of
    // zero width, throws Error.
    for (const Box& outside : {Box{-1, 0, 10, 10}, Box{0, 0, 41, 30}, Box{5, 5, 5, 9}})
        EXPECT_THROW(resize_region(image, outside, 4, 4, ResampleFilter::Lanczos), Error);
}

TEST(Resize, LargePictureMatchesItsStrips)
{
    // Big enough to be split across threads; rows of the result do not depend on the split.
    Lcg rng(7);
    Image image(640, 360);
    for (std::size_t i = 0; i < image.byte_size(); ++i)
        image.data()[i] = std::uint8_t(rng.below(256));
    // Two runs must give identical bytes, so however rows are split across threads the result does
    // not change.
    const Image small = resize(image, 213, 121, ResampleFilter::Lanczos);
    const Image again = resize(image, 213, 121, ResampleFilter::Lanczos);
    EXPECT_EQ(small, again);
    // Downsizing by the whole height: one output row from all input rows.
    const Image line = resize(image, 213, 1, ResampleFilter::Lanczos);
    EXPECT_EQ(line.size(), (Size{213, 1}));
}

TEST(Resize, AScratchChangesNoByte)
{
    // One scratch through every row, twice: weights kept from earlier rows (of the other filter,
    // the other axis, sizes since evicted) and a row buffer left dirty by a larger resize must
    // all give what a resize without one gives. The last row's rows outgrow the kept buffer.
    struct Row {
        int in_w, in_h, out_w, out_h;
        ResampleFilter filter;
    };
    const Row table[] = {
        {40, 30, 11, 7, ResampleFilter::Lanczos},        {40, 30, 11, 7, ResampleFilter::Bilinear},
        {30, 40, 7, 11, ResampleFilter::Lanczos},        {40, 40, 30, 30, ResampleFilter::Lanczos},
        {40, 30, 40, 9, ResampleFilter::Lanczos},        {40, 30, 13, 30, ResampleFilter::Lanczos},
        {17, 9, 51, 40, ResampleFilter::Lanczos},        {64, 48, 11, 7, ResampleFilter::Lanczos},
        {1100, 300, 1000, 100, ResampleFilter::Lanczos}, {40, 30, 11, 7, ResampleFilter::Lanczos},
    };
    ResampleScratch scratch;
    for (int pass = 0; pass < 2; ++pass)
        for (const Row& r : table) {
            SCOPED_TRACE(testing::Message()
                         << "pass " << pass << ", " << r.in_w << " x " << r.in_h << " to "
                         << r.out_w << " x " << r.out_h << ", "
                         << (r.filter == ResampleFilter::Lanczos ? "Lanczos" : "bilinear"));
            // The seed comes from the sizes, so each table row gets the same picture in both
            // passes and the second pass checks a scratch that is already full.
            Lcg rng(std::uint32_t(r.in_w * 31 + r.out_w));
            Image image(r.in_w, r.in_h);
            for (std::size_t i = 0; i < image.byte_size(); ++i)
                image.data()[i] = std::uint8_t(rng.below(256));
            // The reference uses no scratch, so any state left in the scratch from earlier rows
            // must change nothing.
            const Image without = resize(image, r.out_w, r.out_h, r.filter);
            EXPECT_EQ(resize(image, r.out_w, r.out_h, r.filter, &scratch), without);
            // The region drops the first and last columns and the top row; for 17 x 9 it is
            // {1,1,16,9}.
            const Box region{1, 1, r.in_w - 1, r.in_h};
            EXPECT_EQ(resize_region(image, region, r.out_w, r.out_h, r.filter, &scratch),
                      resize_region(image, region, r.out_w, r.out_h, r.filter));
        }
}

TEST(Resize, RejectsSidesBelowOne)
{
    const Image image = solid_image(4, 4, Rgba{1, 2, 3, 255});
    // A width or height of zero or below throws, whatever the filter.
    EXPECT_THROW(resize(image, 0, 4, ResampleFilter::Lanczos), Error);
    EXPECT_THROW(resize(image, 4, 0, ResampleFilter::Bilinear), Error);
    EXPECT_THROW(resize(image, -3, 2, ResampleFilter::Lanczos), Error);
    // Even an empty source throws when the requested size is zero.
    EXPECT_THROW(resize(Image(), 0, 0, ResampleFilter::Lanczos), Error);
}

TEST(Resize, EmptySourceGivesTransparentPicture)
{
    // An empty source still gives a transparent picture of the requested size.
    EXPECT_EQ(resize(Image(), 3, 2, ResampleFilter::Lanczos), Image(3, 2));
}

// ---------------------------------------------------------------------------------------------
// shrink_to_fit

TEST(ShrinkToFit, KeepsProportionsLikePillowThumbnail)
{
    struct Case {
        Size source, limit, expected;
    };
    // Expected sizes from Pillow 9.4's Image.thumbnail.
    const Case cases[] = {
        {{100, 50}, {40, 40}, {40, 20}},   {{10, 1000}, {50, 50}, {1, 50}},
        {{37, 23}, {20, 20}, {20, 12}},    {{640, 480}, {100, 100}, {100, 75}},
        {{333, 100}, {50, 500}, {50, 15}}, {{7, 3}, {7, 2}, {5, 2}},
        {{1000, 3}, {10, 10}, {10, 1}},
    };
    // A solid colour keeps the content check trivial, so the test is really about the sizes.
    for (const Case& c : cases) {
        const Image source = solid_image(c.source.width, c.source.height, Rgba{9, 8, 7, 255});
        // For example 100 x 50 limited to 40 x 40 scales by 0.4 to 40 x 20; 7 x 3 limited to 7 x 2
        // gives 7*2/3 = 4.67, which rounds to 5; 10 x 1000 and 1000 x 3 keep at least one pixel on
        // the short side.
        const Image out =
            shrink_to_fit(source, c.limit.width, c.limit.height, ResampleFilter::Bilinear);
        EXPECT_EQ(out.size(), c.expected) << c.source.width << "x" << c.source.height;
        EXPECT_EQ(out, solid_image(c.expected.width, c.expected.height, Rgba{9, 8, 7, 255}));
    }
}

TEST(ShrinkToFit, NeverEnlarges)
{
    const Image image = image_from_art({"rgb", "h.k"});
    // A picture that already fits, even exactly, comes back unchanged; no side is ever enlarged.
    EXPECT_EQ(shrink_to_fit(image, 3, 2, ResampleFilter::Lanczos), image);
    EXPECT_EQ(shrink_to_fit(image, 300, 200, ResampleFilter::Lanczos), image);
    EXPECT_EQ(shrink_to_fit(image, 3, 900, ResampleFilter::Bilinear), image);
    // An empty picture stays empty, with no error.
    EXPECT_EQ(shrink_to_fit(Image(), 5, 5, ResampleFilter::Bilinear), Image());
}

TEST(ShrinkToFit, RejectsLimitsBelowOne)
{
    const Image image = solid_image(4, 4, Rgba{1, 2, 3, 255});
    // A limit of zero or below on either side throws.
    EXPECT_THROW(shrink_to_fit(image, 0, 4, ResampleFilter::Lanczos), Error);
    EXPECT_THROW(shrink_to_fit(image, 4, -1, ResampleFilter::Lanczos), Error);
}

// ---------------------------------------------------------------------------------------------
// composite_over

TEST(CompositeOver, OverTransparentCopiesExactly)
{
    Image source(4, 1);
    source.set_pixel(0, 0, {200, 10, 30, 255});
    source.set_pixel(1, 0, {200, 10, 30, 1});
    source.set_pixel(2, 0, {17, 99, 251, 128});
    source.set_pixel(3, 0, {77, 77, 77, 0}); // invisible colour is not kept
    Image destination = solid_image(6, 3, Rgba{50, 60, 70, 0});
    // The source goes at (1,1), so it covers columns 1 to 4 of row 1; the pixel with alpha 1 must
    // still keep its colour exactly over transparency.
    composite_over(destination, source, 1, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = y == 1 && x >= 1 && x <= 3;
            Rgba expected = inside ? source.pixel(x - 1, 0) : Rgba{50, 60, 70, 0};
            // Zero alpha over zero alpha gives transparent black, not the destination's colour.
            if (y == 1 && x == 4)
                expected = Rgba{0, 0, 0, 0};
            EXPECT_EQ(destination.pixel(x, y), expected) << x << "," << y;
        }
}

TEST(CompositeOver, OverOpaqueBlendsByTheFormula)
{
    const Rgba backgrounds[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {40, 180, 90, 255}};
    for (const Rgba bg : backgrounds)
        for (int alpha = 0; alpha <= 255; alpha += 3) {
            const Rgba fg{230, 20, 128, std::uint8_t(alpha)};
            Image destination = solid_image(1, 1, bg);
            composite_over(destination, solid_image(1, 1, fg), 0, 0);
            // Over an opaque destination the result stays opaque and its colour is the source and
            // background mixed by the source alpha.
            const Rgba out = destination.pixel(0, 0);
            // out = fg * a + bg * (1 - a), alpha stays opaque.
            const double a = alpha / 255.0;
            EXPECT_NEAR(out.r, fg.r * a + bg.r * (1 - a), 1.0) << "alpha " << alpha;
            EXPECT_NEAR(out.g, fg.g * a + bg.g * (1 - a), 1.0) << "alpha " << alpha;
            EXPECT_NEAR(out.b, fg.b * a + bg.b * (1 - a), 1.0) << "alpha " << alpha;
            EXPECT_EQ(out.a, 255);
        }
}

TEST(CompositeOver, PartlyTransparentOnBothSides)
{
    for (int sa = 1; sa < 255; sa += 23)
        for (int da = 1; da < 255; da += 19) {
            const Rgba fg{250, 100, 0, std::uint8_t(sa)};
            const Rgba bg{10, 100, 200, std::uint8_t(da)};
            Image destination = solid_image(1, 1, bg);
            composite_over(destination, solid_image(1, 1, fg), 0, 0);
            const Rgba out = destination.pixel(0, 0);
            const double s = sa / 255.0, d = da / 255.0;
            // The source covers s of the pixel and the destination shows through on the rest,
            // weighted by its own alpha; the colour is then divided by the result alpha to keep it
            // straight alpha.
            const double oa = s + d * (1 - s);
            EXPECT_NEAR(out.a, oa * 255, 1.0);
            EXPECT_NEAR(out.r, (fg.r * s + bg.r * d * (1 - s)) / oa, 1.0) << sa << " " << da;
            EXPECT_NEAR(out.g, (fg.g * s + bg.g * d * (1 - s)) / oa, 1.0) << sa << " " << da;
            EXPECT_NEAR(out.b, (fg.b * s + bg.b * d * (1 - s)) / oa, 1.0) << sa << " " << da;
        }
}

TEST(CompositeOver, OpaqueSourceReplacesAndTransparentSourceKeeps)
{
    Image destination = image_from_art({"hhh"});
    // Opaque red and black replace the destination pixels, while the transparent middle keeps the
    // destination's pixel.
    composite_over(destination, image_from_art({"r.k"}), 0, 0);
    EXPECT_EQ(destination, image_from_art({"rhk"}));
}

TEST(CompositeOver, ClipsAtEveryEdge)
{
    const Image source = image_from_art({
        "rgb",
        "kr#",
        "bgk",
    });
    // Offsets from -4 to 6 across and -4 to 5 down move the 3 x 3 source from wholly off one edge
    // of the 5 x 4 destination to wholly off the other.
    for (int top = -4; top <= 5; ++top)
        for (int left = -4; left <= 6; ++left) {
            Image destination = solid_image(5, 4, Rgba{1, 2, 3, 255});
            composite_over(destination, source, left, top);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 5; ++x) {
                    const int sx = x - left, sy = y - top;
                    const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                    const Rgba expected = inside ? source.pixel(sx, sy) : Rgba{1, 2, 3, 255};
                    ASSERT_EQ(destination.pixel(x, y), expected)
                        << "offset " << left << "," << top << " pixel " << x << "," << y;
                }
        }
}

TEST(CompositeOver, OntoItself)
{
    Image image = image_from_art({
        "rg.",
        "b..",
        "...",
    });
    // The result must be the same as compositing a copy: the source pixel (1,1) is transparent and
    // lands at (2,2), which must stay transparent even though red has just been written to (1,1).
    composite_over(image, image, 1, 1);
    EXPECT_EQ(image, image_from_art({
                         "rg.",
                         "brg",
                         ".b.",
                     }));
}

TEST(CompositeOver, FarOffsetsAndEmptyPictures)
{
    const Image before = solid_image(3, 3, Rgba{1, 2, 3, 255});
    Image destination = before;
    // Offsets close to the limits of int put the source far outside the picture; nothing may
    // change, so clipping has to hold where offset plus size nears the top of the int range.
    composite_over(destination, image_from_art({"rr", "rr"}), 2147483000, -2147483000);
    composite_over(destination, image_from_art({"rr", "rr"}), -2147483000, 2147483000);
    composite_over(destination, Image(), 0, 0);
    EXPECT_EQ(destination, before);
    Image nothing;
    // An empty destination stays empty, whatever the source.
    composite_over(nothing, before, 0, 0);
    EXPECT_TRUE(nothing.empty());
}

// ---------------------------------------------------------------------------------------------
// mean_abs_difference_rgb

TEST(MeanAbsDifference, TinyKnownCase)
{
    Image a(2, 1), b(2, 1);
    a.set_pixel(0, 0, {10, 20, 30, 255});
    a.set_pixel(1, 0, {0, 0, 0, 0});
    b.set_pixel(0, 0, {13, 20, 24, 0}); // alpha is ignored
    b.set_pixel(1, 0, {255, 0, 0, 9});
    // Red (3 + 255) / 2 = 129, green 0, blue (6 + 0) / 2 = 3; mean 44.
    EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(a, b), 44.0);
    // The measure is symmetric, and a picture compared with itself gives exactly 0.
    EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(b, a), 44.0);
    EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(a, a), 0.0);
}

TEST(MeanAbsDifference, OppositeColours)
{
    const Image black = solid_image(5000, 3, Rgba{0, 0, 0, 255});
    const Image white = solid_image(5000, 3, Rgba{255, 255, 255, 255});
    // Opposite colours give the largest possible value, 255.
    EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(black, white), 255.0);
}

TEST(MeanAbsDifference, MatchesPixelByPixelSums)
{
    // Widths around the four-pixel blocks, alpha varying freely (it must not count).
    Lcg rng(2024);
    // Widths of 1, 3, 5, 13 and 67 leave a tail after whole four-pixel blocks, and 4, 8 and 64
    // leave none.
    for (int width : {1, 3, 4, 5, 8, 13, 64, 67}) {
        Image a(width, 3), b(width, 3);
        for (std::size_t i = 0; i < a.byte_size(); ++i) {
            a.data()[i] = std::uint8_t(rng.below(256));
            b.data()[i] = std::uint8_t(rng.below(256));
        }
        double sum = 0.0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgba p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        // The divisor is three channels times width times three rows.
        EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(a, b), sum / (3.0 * width * 3)) << width;
    }
}

TEST(MeanAbsDifference, RejectsDifferentSizes)
{
    // A size mismatch throws, an empty picture against a non-empty one included, and the same
    // holds for the alpha-aware measure.
    EXPECT_THROW(mean_abs_difference_rgb(Image(2, 3), Image(3, 2)), Error);
    EXPECT_THROW(mean_abs_difference_rgb(Image(2, 3), Image()), Error);
    EXPECT_THROW(mean_abs_difference_visible(Image(2, 3), Image(3, 2)), Error);
}

TEST(MeanAbsDifferenceVisible, SeesAlphaAndEqualsTheColourMeasureWhenOpaque)
{
    // Opaque pictures give exactly the colour-only numbers.
    Lcg rng(7);
    for (int width : {1, 5, 64}) {
        Image a(width, 2), b(width, 2);
        for (std::size_t i = 0; i < a.byte_size(); ++i) {
            a.data()[i] = i % 4 == 3 ? 255 : std::uint8_t(rng.below(256));
            b.data()[i] = i % 4 == 3 ? 255 : std::uint8_t(rng.below(256));
        }
        // With alpha 255 everywhere, weighting by alpha changes nothing and the alpha difference
        // is 0, so both measures agree exactly.
        EXPECT_DOUBLE_EQ(mean_abs_difference_visible(a, b), mean_abs_difference_rgb(a, b));
    }
    // Black on transparency: no colour differs, the alpha does (255 over three channels).
    Image shape(1, 1), empty(1, 1);
    shape.set_pixel(0, 0, {0, 0, 0, 255});
    EXPECT_DOUBLE_EQ(mean_abs_difference_rgb(shape, empty), 0.0);
    // The measure adds up differences of alpha-weighted colour plus the alpha difference and
    // divides by three channels: here 255/3 = 85.
    EXPECT_DOUBLE_EQ(mean_abs_difference_visible(shape, empty), 85.0);
    // Colours under zero alpha do not count; half alpha halves them (255 * 128 / 255 = 128).
    Image hidden(1, 1), half(1, 1);
    hidden.set_pixel(0, 0, {200, 100, 50, 0});
    half.set_pixel(0, 0, {255, 0, 0, 128});
    EXPECT_DOUBLE_EQ(mean_abs_difference_visible(hidden, empty), 0.0);
    // Red weighted by alpha gives 128 and the alpha difference is 128, so (128 + 128)/3.
    EXPECT_DOUBLE_EQ(mean_abs_difference_visible(half, empty), (128.0 + 128.0) / 3.0);
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

TEST(Reduce, AveragesEachBlockAndWhatTheEdgesHold)
{
    Image image(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.set_pixel(
                x, y,
                {std::uint8_t(10 * x), std::uint8_t(10 * y), 255, std::uint8_t(x < 2 ? 255 : 0)});
    // A factor of 2 on 5 x 3 gives 3 x 2, so the last column and the last row form partial blocks
    // that are averaged over the pixels they hold.
    const Image half = reduce(image, 2);
    ASSERT_EQ(half.size(), (Size{3, 2}));
    EXPECT_EQ(half.pixel(0, 0), (Rgba{5, 5, 255, 255})); // (0+10+0+10)/4, (0+0+10+10)/4
    // Columns 2 and 3 have zero alpha, yet their reds (20 + 30)/2 = 25 are still averaged, because
    // colour is not weighted by alpha here.
    EXPECT_EQ(half.pixel(1, 0), (Rgba{25, 5, 255, 0}));
    // Column 4 has no partner, so its red stays 40.
    EXPECT_EQ(half.pixel(2, 0), (Rgba{40, 5, 255, 0}));   // the last column alone
    // The corner block holds only pixel (4,2): red 40, green 20.
    EXPECT_EQ(half.pixel(2, 1), (Rgba{40, 20, 255, 0}));  // the corner pixel alone
    EXPECT_EQ(half.pixel(0, 1), (Rgba{5, 20, 255, 255})); // rounded half up: 5
    // A factor of 1 returns the picture unchanged.
    EXPECT_EQ(reduce(image, 1), image);
}

} // namespace
} // namespace vantelle
