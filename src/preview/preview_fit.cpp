#include "preview/preview_fit.h"

#include <algorithm>
#include <cmath>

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

ImagePoint canvas_to_image_xy(int x, int y, const ImageDrawInfo& info, Size frame)
{
    // Through double and then clamped, so a far-off point cannot overflow the int.
    const double ix = std::trunc((x - info.x0) / info.scale);
    const double iy = std::trunc((y - info.y0) / info.scale);
    return {static_cast<int>(std::clamp(ix, 0.0, static_cast<double>(frame.width))),
            static_cast<int>(std::clamp(iy, 0.0, static_cast<double>(frame.height)))};
}

} // namespace vantelle
