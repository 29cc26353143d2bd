/*
 * Checks how a press on the frame picks a crop drag mode and how the box then follows the pointer.
 * begin_crop_drag or begin_new_crop_drag turns a press into a CropDrag holding the mode, the press
 * point and the box at the press. drag_crop_box maps that drag and the current pointer to a box.
 * crop_box_after_press gives the box shown right after the press, and validate_crop_box settles it
 * on release.
 */
#include "selection/crop_drag.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

const Size FRAME{200, 100}; // grab margin 8

TEST(CropGrabMargin, TwoPercentOfTheWidthButAtLeastEight)
{
    // The margin is 2% of the width rounded down, but never below 8. For 449 that is 8.98, cut to
    // 8, so 450 is the first width above the floor; 1920 gives 38.4, so 38.
    const int table[][2] = {{100, 8}, {449, 8}, {450, 9}, {1000, 20}, {1920, 38}};
    for (const auto& r : table)
        EXPECT_EQ(crop_grab_margin(r[0]), r[1]) << r[0];
}

TEST(BeginCropDrag, ResizesNearAnyEdgeLineThenMovesInsideThenStartsANewBox)
{
    struct Row {
        CropBox box;
        int x, y;
        DragMode mode;
    };
    // The box spans x 40..120 and y 20..80. A press under 8 from an edge's line counts as near it,
    // even outside the box: (190, 22) is 2 from the top line. (160, 50) is 40, 30 and 30 from the
    // nearest lines, so it starts a new box. In a box 14 wide every column is near one side.
    const Row table[] = {
        {{40, 20, 120, 80}, 80, 50, DragMode::Move},
        {{40, 20, 120, 80}, 47, 50, DragMode::Resize},  // 7 from the left edge
        {{40, 20, 120, 80}, 48, 50, DragMode::Move},    // 8 is outside the margin
        {{40, 20, 120, 80}, 190, 22, DragMode::Resize}, // level with the top edge, far right
        {{40, 20, 120, 80}, 160, 50, DragMode::New},
        {{40, 20, 54, 80}, 47, 50, DragMode::Resize}, // narrower than two margins: no move
        {{40, 20, 56, 80}, 48, 50, DragMode::Move},   // exactly two margins: middle column
        {{40, 20, 56, 80}, 49, 50, DragMode::Resize},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << r.x << "," << r.y << " on " << r.box.left << ".." << r.box.right);
        const CropDrag drag = begin_crop_drag(r.x, r.y, r.box, FRAME);
        EXPECT_EQ(drag.mode, r.mode);
        EXPECT_EQ(drag.box_start, r.box);
        EXPECT_EQ(std::pair(drag.start_x, drag.start_y), std::pair(r.x, r.y));
    }
    // Without a crop box the whole frame is the box at the press.
    EXPECT_EQ(begin_crop_drag(100, 50, std::nullopt, FRAME).box_start, (CropBox{0, 0, 200, 100}));
}

TEST(DragCropBox, FollowsThePointerAsEachModeSays)
{
    const CropBox box{40, 20, 120, 80};
    struct Row {
        const char* what;
        int press_x, press_y, x, y;
        CropBox expected;
    };
    // A move keeps the box's size and clamps it to the frame: +120, -50 would give 160..240 by
    // -30..30, shifted back to 120..200 by 0..60. A resize moves one edge, the left or right one
    // at a corner, and keeps it 2 from the opposite edge.
    const Row table[] = {
        {"new, any direction", 150, 90, 130, 85, {130, 85, 150, 90}},
        {"new straight down", 150, 10, 150, 30, {150, 10, 150, 30}},
        {"move", 80, 50, 90, 45, {50, 15, 130, 75}},
        {"move stops at the border", 80, 50, 200, 0, {120, 0, 200, 60}},
        {"top-left corner moves the left edge", 40, 20, 30, 10, {30, 20, 120, 80}},
        {"bottom-right corner moves the right edge", 120, 80, 130, 90, {40, 20, 130, 80}},
        {"left edge stops 2 before the right", 42, 50, 190, 50, {118, 20, 120, 80}},
        {"bottom edge stops 2 below the top", 60, 78, 60, 0, {40, 20, 120, 22}},
        {"top edge from far to the right", 190, 22, 0, 5, {40, 5, 120, 80}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        const CropDrag drag = begin_crop_drag(r.press_x, r.press_y, box, FRAME);
        EXPECT_EQ(drag_crop_box(drag, r.x, r.y, FRAME), r.expected);
    }
}

TEST(BeginNewCropDrag, DrawsANewBoxWhereverThePressIs)
{
    const CropBox box{40, 20, 120, 80};
    struct Row {
        const char* what;
        int x, y;
        CropBox to_10_90; // while the pointer is at (10, 90)
    };
    const Row table[] = {
        {"inside the box", 80, 50, {10, 50, 80, 90}},
        {"on the left edge", 42, 50, {10, 50, 42, 90}},
        {"on the top-left corner", 40, 20, {10, 20, 40, 90}},
        {"outside the box", 160, 95, {10, 90, 160, 95}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        const CropDrag drag = begin_new_crop_drag(r.x, r.y, box, FRAME);
        EXPECT_EQ(drag.mode, DragMode::New);
        EXPECT_EQ(drag.box_start, box);
        // Right after the press the new box is the single pixel at the press point, whatever the
        // old box was.
        EXPECT_EQ(crop_box_after_press(drag, box), (CropBox{r.x, r.y, r.x + 1, r.y + 1}));
        // The press point and (10, 90) become opposite corners, so a press at (80, 50) gives
        // 10..80 by 50..90.
        EXPECT_EQ(drag_crop_box(drag, 10, 90, FRAME), r.to_10_90);
    }
}

TEST(CropBoxAfterPress, ANewBoxStartsAsOnePixelAndTheReleaseMakesItTwo)
{
    const CropBox box{40, 20, 120, 80};
    // (150, 90) is 30 from the right line and 10 from the bottom one, both beyond the margin, so
    // this press starts a new box.
    const CropDrag click = begin_crop_drag(150, 90, box, FRAME);
    const std::optional<CropBox> pressed = crop_box_after_press(click, box);
    EXPECT_EQ(pressed, (CropBox{150, 90, 151, 91}));
    EXPECT_EQ(validate_crop_box(*pressed, FRAME), (CropBox{150, 90, 152, 92}));
    // At the frame's right edge the box starts one pixel outside; the release brings it in.
    const CropDrag at_edge = begin_crop_drag(200, 90, box, FRAME);
    const CropBox edge_box = *crop_box_after_press(at_edge, box);
    EXPECT_EQ(edge_box, (CropBox{200, 90, 201, 91}));
    // Widening to 2 pixels would push the right edge to 202, so it is held at 200 and the left
    // edge moves to 198.
    EXPECT_EQ(validate_crop_box(edge_box, FRAME), (CropBox{198, 90, 200, 92}));
    // A drag straight down is 2 pixels wide once released.
    EXPECT_EQ(validate_crop_box({150, 10, 150, 30}, FRAME), (CropBox{150, 10, 152, 30}));
    // Other presses leave the box alone.
    EXPECT_EQ(crop_box_after_press(begin_crop_drag(80, 50, box, FRAME), box), box);
}

} // namespace
} // namespace vantelle
