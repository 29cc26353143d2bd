#pragma once

#include "atlas/layout_solver.h"
#include "selection/crop_box.h"

#include <cstddef>
#include <optional>

namespace vantelle {

// The atlas of a chunk: its grid, from calculate_layout for the chunk's length and cells of the
// `trimmed` shape, and its size. Throws Error when the grid cannot show every frame (see
// grid_problem).
struct AtlasGrid {
    AtlasLayout layout;
    Size size;
    friend bool operator==(const AtlasGrid&, const AtlasGrid&) = default;
};
AtlasGrid atlas_grid(int count, Size trimmed, const LayoutSettings& settings);

// Where cell `index` of `count` starts across an atlas side of `extent` pixels when the cells are
// `cell` pixels: centred on the window index / count to (index + 1) / count of the side that the
// scripts show, rounded half to even, so leftover pixels spread between the cells.
int cell_offset(int index, int extent, int count, int cell);

// The top-left corner of cell `index` on `grid`, cells filled row by row.
struct CellCorner {
    int x = 0;
    int y = 0;
};
CellCorner cell_corner(const AtlasGrid& grid, std::size_t index);

// What else a cell is made with: pixel art scaled by whole factors with nearest-neighbour
// sampling, colour bled into its transparent pixels, and a margin of `padding` pixels on every
// side filled with the frame's edge continued outward.
struct CellAids {
    bool sharp = false;
    bool bleed = false;
    int padding = 0;
    friend bool operator==(const CellAids&, const CellAids&) = default;
};

// How a frame is made into its cell: the cell's size, the boxes it is cut to and the aids.
struct CellRecipe {
    int cell_w = 1;
    int cell_h = 1;
    std::optional<CropBox> crop_box;
    std::optional<Box> motion;
    CellAids aids;
    friend bool operator==(const CellRecipe&, const CellRecipe&) = default;
};

// The recipe of every cell on `grid`.
CellRecipe grid_cell_recipe(const AtlasGrid& grid, const std::optional<CropBox>& crop_box,
                            const std::optional<Box>& motion, const CellAids& aids);

} // namespace vantelle
