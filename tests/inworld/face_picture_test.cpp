#include "inworld/face_picture.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantelle {
namespace {

// A texture one pixel high whose red values are `reds`, the other channels 0 and alpha opaque.
Image red_row(const std::vector<int>& reds)
{
    Image image(static_cast<int>(reds.size()), 1);
    for (std::size_t x = 0; x < reds.size(); ++x)
        image.set_pixel(static_cast<int>(x), 0, {static_cast<std::uint8_t>(reds[x]), 0, 0, 255});
    return image;
}

std::vector<int> reds_of(const Image& picture)
{
    std::vector<int> reds;
    for (int x = 0; x < picture.width(); ++x)
        reds.push_back(picture.pixel(x, 0).r);
    return reds;
}

TEST(FacePicture, SamplesBilinearlyAtPixelCentresWrappingAtTheEdges)
{
    struct Row {
        const char* what;
        std::vector<int> texture;
        UvWindow window;
        int face_width;
        std::vector<int> reds;
    };
    const Row table[] = {
        // Centres at texels -0.25, 0.25, 0.75 and 1.25: the outer two blend in the far edge.
        {"enlarged, wrapping", {255, 0}, {}, 4, {191, 191, 64, 64}},
        {"same size", {10, 20, 30, 40}, {}, 4, {10, 20, 30, 40}},
        // One face pixel between two texels: halves round away from zero, not to even.
        {"a half rounds up", {0, 1}, {}, 1, {1}},
        {"a half rounds up from even", {2, 3}, {}, 1, {3}},
        // A frame's window in the middle of a 4-texel row, drawn at its size.
        {"a window of the texture", {0, 100, 200, 0}, {0.25, 0.0, 0.5, 1.0}, 2, {100, 200}},
        // A window whose edges fall between texels shows its neighbours' colour.
        {"a window off the texel grid", {0, 100, 200, 0}, {0.375, 0.0, 0.25, 1.0}, 1, {150}},
        {"a window past the right edge", {40, 0, 0, 80}, {0.75, 0.0, 0.5, 1.0}, 2, {80, 40}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        const Image picture = face_picture(red_row(r.texture), r.window, {r.face_width, 1});
        EXPECT_EQ(reds_of(picture), r.reds);
        EXPECT_EQ(picture.pixel(0, 0).a, 255);
    }
}

TEST(FacePicture, BlendsRowsAsItBlendsColumns)
{
    Image texture(1, 2);
    texture.set_pixel(0, 0, {0, 0, 0, 0});
    texture.set_pixel(0, 1, {200, 100, 50, 255});
    // Face rows at texels -0.25, 0.25, 0.75 and 1.25: a quarter of the second row, a quarter,
    // three quarters, three quarters (the last wrapping back to the first row).
    const Image picture = face_picture(texture, {}, {1, 4});
    EXPECT_EQ(picture.pixel(0, 0), (Rgba{50, 25, 13, 64}));
    EXPECT_EQ(picture.pixel(0, 1), (Rgba{50, 25, 13, 64}));
    EXPECT_EQ(picture.pixel(0, 2), (Rgba{150, 75, 38, 191}));
    EXPECT_EQ(picture.pixel(0, 3), (Rgba{150, 75, 38, 191}));
}

TEST(FacePicture, RefusesAnEmptyTextureOrFace)
{
    EXPECT_THROW(face_picture(Image(), {}, {1, 1}), Error);
    EXPECT_THROW(face_picture(red_row({1}), {}, {0, 1}), Error);
}

} // namespace
} // namespace vantelle
