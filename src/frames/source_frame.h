#pragma once

#include "frames/frame_image.h"

#include <memory>
#include <vector>

namespace vantelle {

// One decoded frame of a source: a complete RGBA picture (held compactly where it can be, see
// FrameImage), how long it is shown and where it stood in the decoded sequence.
struct SourceFrame {
    FrameImage image;
    int duration_ms = 0;
    int original_index = 0;
};

// Frames are shared by the frame list, selections and chunks, never copied.
using FramePtr = std::shared_ptr<const SourceFrame>;
using FrameList = std::vector<FramePtr>;

} // namespace vantelle
