#include "sources/gif_compositor.h"

#include "support/image_art.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::image_from_art;

// Red, green and blue, the colours image_from_art draws as 'r', 'g', 'b'.
const std::vector<std::uint8_t> TABLE = {255, 0, 0, 0, 255, 0, 0, 0, 255};

// Draws rows of indices, given as digits, with their top left corner at (left, top).
void draw(GifCompositor& compositor, int left, int top, std::initializer_list<const char*> rows)
{
    int y = top;
    for (const char* row : rows) {
        std::vector<std::uint8_t> indices;
        for (const char* c = row; *c; ++c)
            indices.push_back(static_cast<std::uint8_t>(*c - '0'));
        EXPECT_TRUE(
            compositor.draw_row(y++, left, static_cast<int>(indices.size()), indices.data()));
    }
}

// A red screen, then a 2 x 2 image of blue and green whose index 0 is transparent, disposed of
// as each row says once its frame is taken.
TEST(GifCompositor, TheFrameShowsTheImageOverThePastAndDisposalDecidesWhatStays)
{
    const struct {
        int control_value;
        std::initializer_list<const char*> after;
        bool opaque_after;
    } rows[] = {
        {0, {"rrrr", "rbgr", "rgrr", "rrrr"}, true},
        {1, {"rrrr", "rbgr", "rgrr", "rrrr"}, true},
        {2, {"rrrr", "r..r", "r..r", "rrrr"}, false},
        {3, {"rrrr", "rrrr", "rrrr", "rrrr"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control_value);
        GifCompositor compositor({4, 4});
        EXPECT_FALSE(compositor.canvas_opaque());
        compositor.begin_image({0, 0, 4, 4}, GifDisposal::keep);
        compositor.set_palette({}, TABLE, 2, -1);
        draw(compositor, 0, 0, {"0000", "0000", "0000", "0000"});
        compositor.end_image();
        EXPECT_TRUE(compositor.canvas_opaque());

        compositor.begin_image({1, 1, 3, 3}, gif_disposal(row.control_value));
        compositor.set_palette({}, TABLE, 2, 0);
        draw(compositor, 1, 1, {"21", "10"});
        EXPECT_EQ(describe_difference(image_from_art({"rrrr", "rbgr", "rgrr", "rrrr"}),
                                      compositor.canvas()),
                  "");
        compositor.end_image();
        EXPECT_EQ(describe_difference(image_from_art(row.after), compositor.canvas()), "");
        EXPECT_EQ(compositor.canvas_opaque(), row.opaque_after);
    }
}

TEST(GifCompositor, ImagesAreClippedToTheScreenAndIndicesPastThePaletteStopTheRow)
{
    GifCompositor compositor({4, 4});
    // An image reaching past the right and bottom edges, restored afterwards: only what lies on
    // the screen is saved and brought back.
    compositor.begin_image({2, 3, 6, 5}, GifDisposal::previous);
    compositor.set_palette({}, TABLE, 2, -1);
    draw(compositor, 2, 3, {"1111", "1111"});
    EXPECT_EQ(
        describe_difference(image_from_art({"....", "....", "....", "..gg"}), compositor.canvas()),
        "");
    compositor.end_image();
    EXPECT_EQ(
        describe_difference(image_from_art({"....", "....", "....", "...."}), compositor.canvas()),
        "");

    // A local table of one colour: index 1 is past it, even though the global table has it,
    // unless it is the transparent index.
    const std::vector<std::uint8_t> blue = {0, 0, 255};
    compositor.begin_image({0, 0, 3, 1}, GifDisposal::keep);
    compositor.set_palette(blue, TABLE, 2, -1);
    const std::uint8_t indices[] = {0, 1, 0};
    EXPECT_FALSE(compositor.draw_row(0, 0, 3, indices));
    EXPECT_EQ(
        describe_difference(image_from_art({"b...", "....", "....", "...."}), compositor.canvas()),
        "");
    compositor.set_palette(blue, TABLE, 2, 1);
    EXPECT_TRUE(compositor.draw_row(1, 0, 3, indices));
    EXPECT_EQ(
        describe_difference(image_from_art({"b...", "b.b.", "....", "...."}), compositor.canvas()),
        "");
}

TEST(GifCompositor, InterlacedRowsAreStoredInFourPasses)
{
    EXPECT_EQ(gif_stored_row_order(10, true), (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
    EXPECT_EQ(gif_stored_row_order(3, false), (std::vector<int>{0, 1, 2}));
}

} // namespace
} // namespace vantelle
