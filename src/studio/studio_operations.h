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

// Clamps studio.crop_box as validate_crop_box does and records the change from `before` as one
// step to undo (none when the box is as it was). Does nothing without frames or a crop box.
void commit_crop_box(Studio& studio, const std::optional<CropBox>& before);

// Sets the crop box to `box`, then commits it as one step. Does nothing without frames.
void change_crop_box(Studio& studio, const CropBox& box);

// The crop box becomes the whole first frame, as one step to undo. Does nothing without frames.
void reset_crop_box(Studio& studio);

// Puts back the crop box as it was before the latest step not undone (undo) or after the
// earliest step undone (redo); false, changing nothing, when there is no such step or no frames.
bool undo_crop_change(Studio& studio);
bool redo_crop_change(Studio& studio);

// The trimmed size of the current selection, {1, 1} without frames.
Size trimmed_source_size(const Studio& studio);

// Grid for `count` frames with cells shaped as the current selection gives them.
AtlasLayout calculate_layout(const Studio& studio, int count);

// Video after a video load, ImageSequence after an image sequence's, otherwise what the load
// read the file as.
SourceKind source_kind(const Studio& studio);

EstimateTexts compute_estimate(const Studio& studio);
std::string info_label_text(const Studio& studio);

} // namespace vantelle
