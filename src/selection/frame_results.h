#pragma once

#include "imaging/image.h"
#include "selection/frame_memo.h"

#include <optional>

namespace vantelle {

// What the estimate and the export remember per frame of one source, so that a refresh with the
// frames and crop box unchanged skips the pixel work. The studio holds one for its source and
// starts a new one with every load; the pure functions take it as an optional argument.
struct FrameResults {
    // The visible pixels' bounds inside each frame's crop region.
    FrameMemo<std::optional<Box>> visible_bounds;
    // The visible pixels' bounds over each whole frame: no crop box can find any outside them,
    // so a new crop box only needs the overlap scanned.
    FrameMemo<std::optional<Box>> frame_bounds;
    // Each frame's cropped thumbnail, as duplicate removal compares them.
    FrameMemo<Image> thumbnails;
    // Each frame reduced for making thumbnails, keyed by the reduced size.
    FrameMemo<Image> reduced_frames;
};

} // namespace vantelle
