/*
 * Turns a left-button press and the pointer's later positions into crop boxes. begin_crop_drag or
 * begin_new_crop_drag records the press point, the box at the press and a mode, and
 * crop_box_after_press gives the box shown at the press. drag_crop_box then rebuilds the box from
 * that record at every pointer position, never from the previous step's box, so the result depends
 * only on the press and the current point.
 */
#include "selection/crop_drag.h"

#include <algorithm>
#include <cstdlib>

namespace vantelle {

namespace {

// Moves one edge of `box` to the pointer, never closer than 2 pixels to the opposite edge of
// the box at the press.
void follow_pointer(CropBox& box, const CropBox& at_press, CropEdge edge, int x, int y)
{
    switch (edge) {
    // Each limit comes from the box at the press, not the current box: with at_press.right 50, a
    // left edge dragged to x = 70 stops at 48.
    case CropEdge::Left: box.left = std::min(x, at_press.right - 2); break;
    case CropEdge::Right: box.right = std::max(x, at_press.left + 2); break;
    case CropEdge::Top: box.top = std::min(y, at_press.bottom - 2); break;
    case CropEdge::Bottom: box.bottom = std::max(y, at_press.top + 2); break;
    }
}

CropDrag drag_from(int x, int y, const std::optional<CropBox>& crop_box, Size first_frame)
{
    CropDrag drag;
    drag.start_x = x;
    drag.start_y = y;
    // Without a crop box the edges are the frame's borders, so a press near a border grabs it for
    // resizing.
    drag.box_start = crop_box.value_or(CropBox{0, 0, first_frame.width, first_frame.height});
    return drag;
}

} // namespace

CropEdge resized_edge(const CropDrag& drag)
{
    const CropBox& b = drag.box_start;
    // The array follows CropEdge's declared order, which lets the index of the smallest distance
    // be cast straight to the edge.
    const int distances[] = {std::abs(drag.start_x - b.left), std::abs(drag.start_x - b.right),
                             std::abs(drag.start_y - b.top), std::abs(drag.start_y - b.bottom)};
    // min_element keeps the first of equal values, which gives the tie order.
    const int* nearest = std::min_element(std::begin(distances), std::end(distances));
    return static_cast<CropEdge>(nearest - std::begin(distances));
}

// The product is truncated toward zero: width 1000 gives 20, and width 300 gives 6, raised to 8.
int crop_grab_margin(int first_width) { return std::max(8, static_cast<int>(first_width * 0.02)); }

CropDrag begin_crop_drag(int x, int y, const std::optional<CropBox>& crop_box, Size first_frame)
{
    CropDrag drag = drag_from(x, y, crop_box, first_frame);
    const CropBox& b = drag.box_start;
    const int margin = crop_grab_margin(first_frame.width);
    // The whole lines through the edges count, across the full image, not just the box's sides.
    if (std::abs(x - b.left) < margin || std::abs(x - b.right) < margin ||
        std::abs(y - b.top) < margin || std::abs(y - b.bottom) < margin)
        drag.mode = DragMode::Resize;
    else if (b.left <= x && x <= b.right && b.top <= y && y <= b.bottom)
        drag.mode = DragMode::Move;
    else
        drag.mode = DragMode::New;
    return drag;
}

CropDrag begin_new_crop_drag(int x, int y, const std::optional<CropBox>& crop_box, Size first_frame)
{
    CropDrag drag = drag_from(x, y, crop_box, first_frame);
    drag.mode = DragMode::New;
    return drag;
}

std::optional<CropBox> crop_box_after_press(const CropDrag& drag,
                                            const std::optional<CropBox>& crop_box)
{
    if (drag.mode != DragMode::New)
        return crop_box;
    // Covers just the pressed pixel, since right and bottom are exclusive.
    return CropBox{drag.start_x, drag.start_y, drag.start_x + 1, drag.start_y + 1};
}

CropBox drag_crop_box(const CropDrag& drag, int x, int y, Size first_frame)
{
    const CropBox& b = drag.box_start;
    CropBox box = b;
    switch (drag.mode) {
    case DragMode::New:
        // The press and pointer corners are sorted, so dragging up or left works: press (10, 5)
        // and pointer (4, 9) give {4, 5, 10, 9}.
        return {std::min(drag.start_x, x), std::min(drag.start_y, y), std::max(drag.start_x, x),
                std::max(drag.start_y, y)};
    case DragMode::Move: {
        const int w = b.right - b.left, h = b.bottom - b.top;
        // The offset is the pointer's travel since the press; the box is then kept inside the
        // frame. With frame width 100 and a 30-wide box at left 60, moving 20 right gives min(80,
        // 70) = 70.
        const int left = std::min(std::max(0, b.left + x - drag.start_x), first_frame.width - w);
        const int top = std::min(std::max(0, b.top + y - drag.start_y), first_frame.height - h);
        return {left, top, left + w, top + h};
    }
    case DragMode::Resize: follow_pointer(box, b, resized_edge(drag), x, y); break;
    }
    return box;
}

} // namespace vantelle
