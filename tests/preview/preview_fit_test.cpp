#include "preview/preview_fit.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(FitPreview, FillsNinetyFourPercentOfTheLimitingSideAndCentres)
{
    struct Row {
        Size frame, canvas;
        ImageDrawInfo expected;
    };
    const Row table[] = {
        {{100, 50}, {400, 380}, {3.76, 12, 96, 376, 188}},
        // Not laid out yet: the canvas counts as 150 x 150, its smallest.
        {{100, 50}, {1, 1}, {1.41, 4, 40, 141, 70}},
        // A canvas grown on a large screen: the picture grows with it.
        {{100, 50}, {900, 700}, {900.0 / 100 * 0.94, 27, 139, 845, 422}},
        {{1000, 1000}, {400, 380}, {0.3572, 21, 11, 357, 357}},
        {{96, 96}, {380, 382}, {380.0 / 96 * 0.94, 11, 12, 357, 357}},
        // Large frames shrink, the taller side limiting.
        {{1920, 1080}, {380, 382}, {380.0 / 1920 * 0.94, 11, 91, 357, 200}},
        {{500, 2000}, {380, 382}, {382.0 / 2000 * 0.94, 145, 11, 89, 359}},
        // A sliver keeps at least one pixel.
        {{10000, 1}, {380, 382}, {380.0 / 10000 * 0.94, 11, 190, 357, 1}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.frame.width << " x " << r.frame.height << " on "
                                        << r.canvas.width << " x " << r.canvas.height);
        const ImageDrawInfo got = fit_preview(r.frame, r.canvas);
        EXPECT_DOUBLE_EQ(got.scale, r.expected.scale);
        EXPECT_EQ(got.x0, r.expected.x0);
        EXPECT_EQ(got.y0, r.expected.y0);
        EXPECT_EQ(got.disp_w, r.expected.disp_w);
        EXPECT_EQ(got.disp_h, r.expected.disp_h);
    }
}

TEST(CanvasToImageXy, UndoesTheFitAndClampsToTheFrame)
{
    const ImageDrawInfo info{3.76, 12, 96, 376, 188}; // 100 x 50 on 400 x 380
    struct Row {
        int x, y;
        ImagePoint expected;
    };
    const Row table[] = {
        {200, 200, {50, 27}}, {12, 96, {0, 0}},     {15, 99, {0, 0}},      {16, 100, {1, 1}},
        {0, 150, {0, 14}},    {387, 283, {99, 49}}, {399, 379, {100, 50}}, {-50, -50, {0, 0}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        EXPECT_EQ(canvas_to_image_xy(r.x, r.y, info, {100, 50}), r.expected);
    }
}

} // namespace
} // namespace vantelle
