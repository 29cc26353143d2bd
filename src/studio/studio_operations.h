#pragma once

#include "atlas/estimate.h"
#include "atlas/layout_solver.h"
#include "studio/studio.h"

#include <string>

namespace vantelle {

// The core's operations on the studio's current source, settings and crop box, remembering
// per-frame results in the studio's own FrameResults.

FrameList selected_source_frames(const Studio& studio);

// Clamps studio.crop_box against the first frame; does nothing without frames or a crop box.
void validate_crop_box(Studio& studio);

// The trimmed size of the current selection, {1, 1} without frames.
Size trimmed_source_size(const Studio& studio);

// Grid for `count` frames with cells shaped as the current selection gives them.
AtlasLayout calculate_layout(const Studio& studio, int count);

// Video after a video load, GIF otherwise.
SourceKind source_kind(const Studio& studio);

EstimateTexts compute_estimate(const Studio& studio);
std::string info_label_text(const Studio& studio);

} // namespace vantelle
