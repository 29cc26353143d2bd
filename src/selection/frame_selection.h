#pragma once

#include "base/export_settings.h"
#include "frames/source_frame.h"
#include "selection/crop_box.h"
#include "selection/frame_results.h"

#include <optional>

namespace vantelle {

// The step of "Keep every X frame": cull_every_var read leniently (fallback 1), at least 1.
long long keep_every_step(const ExportSettings& settings);

// The threshold of "Adaptive duplicate removal": dup_threshold_var read leniently (fallback
// 1.5); one below 0 reads as 0, which it equals in effect since no difference is negative.
double duplicate_threshold(const ExportSettings& settings);

// The frames between start and end (either order, inclusive), thinned by the cull mode; the
// same records, never copies. Empty without frames. Throws Error when start_var or end_var is
// not a whole number. Thumbnails are taken from and kept in `remembered` when given.
FrameList selected_source_frames(const FrameList& frames, const ExportSettings& settings,
                                 const std::optional<CropBox>& crop_box,
                                 FrameResults* remembered = nullptr);

// The first frame and every later frame whose cropped 64 x 64 thumbnail differs from the last
// kept one by at least `threshold` (mean_abs_difference_visible, which sees transparency).
FrameList remove_duplicates(const FrameList& frames, double threshold,
                            const std::optional<CropBox>& crop_box,
                            FrameResults* remembered = nullptr);

} // namespace vantelle
