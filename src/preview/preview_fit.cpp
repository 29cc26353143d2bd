#include "preview/preview_fit.h"

#include <algorithm>

namespace vantelle {

ImageDrawInfo fit_preview(Size frame, Size canvas)
{
    const int canvas_w = std::max(MIN_PREVIEW_SIDE, canvas.width);
    const int canvas_h = std::max(MIN_PREVIEW_SIDE, canvas.height);
    ImageDrawInfo info;
    info.scale = std::min(static_cast<double>(canvas_w) / frame.width,
                          static_cast<double>(canvas_h) / frame.height) *
                 0.94;
    info.disp_w = std::max(1, static_cast<int>(frame.width * info.scale));
    info.disp_h = std::max(1, static_cast<int>(frame.height * info.scale));
    // Both differences are positive, so integer division rounds down.
    info.x0 = (canvas_w - info.disp_w) / 2;
    info.y0 = (canvas_h - info.disp_h) / 2;
    return info;
}

} // namespace vantelle
