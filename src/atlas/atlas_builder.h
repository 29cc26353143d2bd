#pragma once

#include "atlas/atlas_grid.h"
#include "atlas/made_ahead.h"
#include "selection/crop_box.h"

#include <optional>
#include <vector>

namespace vantelle {

// One atlas image and the grid its frames were laid out on.
struct BuiltAtlas {
    Image image;
    int cols = 1;
    int rows = 1;
};

// Frames per atlas of a split export: max_frames_per_atlas_var read leniently (fallback 64),
// at least 1.
long long max_frames_per_atlas(const ExportSettings& settings);

// The frames cut into runs of max_frames_per_atlas_var (at least 1) when split_var is on,
// otherwise one run holding them all (even none).
std::vector<FrameList> make_chunks(const FrameList& frames, const ExportSettings& settings);

// One cell: `source` cut to the crop box, trimmed to its visible pixels (or, given `motion`, cut
// to that box of frame pixels), scaled with Lanczos to touch two opposite edges of a
// cell_w x cell_h cell and centred (odd pixel right or down). Throws Error when the visible part
// is too thin to scale to at least one pixel.
Image prepare_frame(const Image& source, int cell_w, int cell_h,
                    const std::optional<CropBox>& crop_box,
                    const std::optional<Box>& motion = std::nullopt);

// The atlas of one chunk: its atlas_grid, each frame's cell at its cell_corner. Every frame is
// cut to `motion` when given. Frames are prepared in parallel; a cell found in `made_ahead` for
// the same recipe is taken as it is. Throws Error as atlas_grid does.
BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box,
                       const std::optional<Box>& motion = std::nullopt,
                       const MadeAhead* made_ahead = nullptr);

} // namespace vantelle
