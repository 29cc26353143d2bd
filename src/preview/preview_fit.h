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

// A canvas narrower or lower than this counts as this big: one not laid out yet reports 1 x 1.
inline constexpr int MIN_PREVIEW_SIDE = 200;

// The frame scaled so that its limiting side fills 94 % of the canvas (small frames grow), drawn
// sizes truncated but at least 1, centred with the offsets rounded down.
ImageDrawInfo fit_preview(Size frame, Size canvas);

} // namespace vantelle
