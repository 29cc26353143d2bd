#pragma once

#include "atlas/layout_solver.h"
#include "atlas/prepared_cells.h"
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

// The frames cut into runs of max_frames_per_atlas_var (at least 1) when split_var is on,
// otherwise one run holding them all (even none).
std::vector<FrameList> make_chunks(const FrameList& frames, const ExportSettings& settings);

// Where cell `index` of `count` starts across an atlas side of `extent` pixels when the cells are
// `cell` pixels: centred on the window index / count to (index + 1) / count of the side that the
// scripts show, rounded half to even, so leftover pixels spread between the cells.
int cell_offset(int index, int extent, int count, int cell);

// One cell: `source` cut to the crop box, trimmed to its visible pixels (or, given `motion`, cut
// to that box of frame pixels), scaled with Lanczos to touch two opposite edges of a
// cell_w x cell_h cell and centred (odd pixel right or down). Throws Error when the visible part
// is too thin to scale to at least one pixel.
Image prepare_frame(const Image& source, int cell_w, int cell_h,
                    const std::optional<CropBox>& crop_box,
                    const std::optional<Box>& motion = std::nullopt);

// How build_atlas makes each cell of a chunk of `count` frames: the grid's cell size for cells of
// the `trimmed` shape, and the boxes every frame is cut to.
CellRecipe chunk_cell_recipe(int count, Size trimmed, const LayoutSettings& settings,
                             const std::optional<CropBox>& crop_box,
                             const std::optional<Box>& motion);

// The atlas of one chunk: its grid from calculate_layout for the chunk's length and cells of the
// `trimmed` shape, cells filled row by row, each centred on the window the scripts show. Every
// frame is cut to `motion` when given. Frames are prepared in parallel; a cell found in
// `prepared` for the same recipe is taken as it is. Throws Error when the grid cannot show every
// frame (see grid_problem).
BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box,
                       const std::optional<Box>& motion = std::nullopt,
                       const PreparedCells* prepared = nullptr);

} // namespace vantelle
