#pragma once

#include "atlas/atlas_grid.h"
#include "atlas/made_ahead.h"
#include "imaging/resample_scratch.h"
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

// The widest cell padding offered, in pixels.
constexpr int MAX_CELL_PADDING = 16;

// The cell padding: cell_padding_var read leniently (fallback 0), kept within 0 to
// MAX_CELL_PADDING.
long long cell_padding(const ExportSettings& settings);

// The aids every cell is made with, from the settings.
CellAids cell_aids(const ExportSettings& settings);

// Whether every frame is known to be fully opaque (true for none), which an opaque atlas needs.
bool every_frame_opaque(const FrameList& frames);

// The frames cut into runs of max_frames_per_atlas_var (at least 1) when split_var is on,
// otherwise one run holding them all (even none).
std::vector<FrameList> make_chunks(const FrameList& frames, const ExportSettings& settings);

// One cell: `source` cut to the crop box, trimmed to its visible pixels (or, given `motion`, cut
// to that box of frame pixels), scaled with Lanczos to touch two opposite edges of a
// cell_w x cell_h cell and centred (odd pixel right or down). With `aids`: the frame fits the cell
// less the padding on every side (at most what leaves it one pixel) and the margin repeats the
// edge of that inner box; a sharp frame that fits is enlarged by the largest whole factor
// instead, each pixel a block; bleeding colours the cell's transparent pixels last. Throws Error
// when the visible part is too thin to scale to at least one pixel. `scratch`, when given, keeps
// the scaling's weights and rows for the next cell.
Image prepare_frame(const Image& source, int cell_w, int cell_h,
                    const std::optional<CropBox>& crop_box,
                    const std::optional<Box>& motion = std::nullopt, const CellAids& aids = {},
                    ResampleScratch* scratch = nullptr);

// The atlas of one chunk: its atlas_grid, each frame's cell at its cell_corner. Every frame is
// cut to `motion` when given. Frames are prepared in parallel; a cell found in `made_ahead` for
// the same recipe is taken as it is. Throws Error as atlas_grid does.
BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box,
                       const std::optional<Box>& motion = std::nullopt,
                       const MadeAhead* made_ahead = nullptr);

// Readies an atlas built on `grid` with its first `count` cells for writing without alpha: the
// transparent pixels of each cell take the colour of its nearest visible one, every pixel outside
// the cells that of the nearest cell pixel, and every alpha becomes 255.
void fill_for_opaque(Image& atlas, const AtlasGrid& grid, std::size_t count);

} // namespace vantelle
