#pragma once

#include "imaging/image.h"

namespace vantelle {

// Where a frame is drawn on the preview canvas. Source pixel (x, y) lands on canvas pixel
// (x0 + x * scale, y0 + y * scale).
struct ImageDrawInfo {
    double scale = 1.0;
    int x0 = 0;
    int y0 = 0;
    int disp_w = 1;
    int disp_h = 1;
    friend bool operator==(const ImageDrawInfo&, const ImageDrawInfo&) = default;
};

// The smallest side the preview canvas is laid out with; a canvas narrower or lower than this
// counts as this big, since one not laid out yet reports 1 x 1.
inline constexpr int MIN_PREVIEW_SIDE = 150;

// The frame scaled so that its limiting side fills 94 % of the canvas (small frames grow), drawn
// sizes truncated but at least 1, centred with the offsets rounded down.
ImageDrawInfo fit_preview(Size frame, Size canvas);

// The frame pixel under canvas point (x, y) of a frame drawn as `info` says: truncated toward
// zero, then clamped into 0 to the frame's width and 0 to its height, so the far edges can be
// reached and a point in the canvas margin takes the nearest edge.
struct ImagePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
};
ImagePoint canvas_to_image_xy(int x, int y, const ImageDrawInfo& info, Size frame);

} // namespace vantelle
