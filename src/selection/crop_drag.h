#pragma once

#include "selection/crop_box.h"

#include <optional>

namespace vantelle {

// What a press with the left button on the preview starts.
enum class DragMode { New, Move, Resize };

// A drag in progress: its mode, the image point of the press and the crop box at the press.
struct CropDrag {
    DragMode mode = DragMode::New;
    int start_x = 0;
    int start_y = 0;
    CropBox box_start{0, 0, 1, 1};
};

// How near an edge line, in image pixels, a press grabs that edge: 2 % of the first frame's
// width, at least 8.
int crop_grab_margin(int first_width);

// The drag a press at image point (x, y) starts: "resize" within the margin of any edge's whole
// line, else "move" inside the box, else "new". Without a crop box the box at the press is the
// whole first frame.
CropDrag begin_crop_drag(int x, int y, const std::optional<CropBox>& crop_box, Size first_frame);

// A drag that draws a new box from image point (x, y) whatever lies under it, for starting
// over on a box whose edges are everywhere.
CropDrag begin_new_crop_drag(int x, int y, const std::optional<CropBox>& crop_box,
                             Size first_frame);

enum class CropEdge { Left, Right, Top, Bottom };

// The edge a resize drag moves: the one nearest the press, ties going to left, right, top, bottom
// in that order.
CropEdge resized_edge(const CropDrag& drag);

// The crop box right after the press: a new drag starts a 1 x 1 box at the press point; the
// others leave the box as it was.
std::optional<CropBox> crop_box_after_press(const CropDrag& drag,
                                            const std::optional<CropBox>& crop_box);

// The crop box while the pointer is at image point (x, y). A new box spans the press and the
// pointer; a moved box keeps its size and stops at the first frame's borders; a resize moves the
// edge nearest the press, never closer than 2 pixels to the opposite edge. Not validated: the
// release does that.
CropBox drag_crop_box(const CropDrag& drag, int x, int y, Size first_frame);

} // namespace vantelle
