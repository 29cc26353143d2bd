/*
 * Places an atlas's cells. atlas_grid sizes the grid and rejects one that cannot show every frame,
 * and cell_corner maps an index to pixels row by row through cell_offset's exact rounding.
 */
#include "atlas/atlas_grid.h"

#include "atlas/grid_check.h"
#include "base/error.h"

#include <string>

namespace vantelle {

int cell_offset(int index, int extent, int count, int cell)
{
    // index * extent / count + (extent / count - cell) / 2, as one exact fraction n / d.
    const long long n = 2LL * index * extent + extent - static_cast<long long>(count) * cell;
    const long long d = 2LL * count;
    long long quotient = n / d;
    long long remainder = n % d;
    // Integer division truncates toward zero, so a negative n (cells wider than their share) is
    // turned into floor division with a remainder in [0, d).
    if (remainder < 0) {
        quotient -= 1;
        remainder += d;
    }
    // Example: index 1, extent 6, count 2, cell 2 gives n = 14 and d = 4, so the quotient is 3
    // with remainder 2. 3.5 is a half and 3 is odd, so the cell starts at 4.
    if (2 * remainder > d || (2 * remainder == d && quotient % 2 != 0))
        quotient += 1;
    return static_cast<int>(quotient);
}

AtlasGrid atlas_grid(int count, Size trimmed, const LayoutSettings& settings)
{
    AtlasGrid grid;
    grid.layout = calculate_layout(count, trimmed, settings);
    grid.size = calculate_atlas_dimensions(grid.layout.cols, grid.layout.rows, trimmed, settings);
    if (const std::optional<std::string> problem = grid_problem(count, trimmed, settings))
        throw Error(*problem);
    return grid;
}

CellCorner cell_corner(const AtlasGrid& grid, std::size_t index)
{
    const AtlasLayout& layout = grid.layout;
    const int col = static_cast<int>(index % static_cast<std::size_t>(layout.cols));
    const int row = static_cast<int>(index / static_cast<std::size_t>(layout.cols));
    return {cell_offset(col, grid.size.width, layout.cols, layout.cell_w),
            cell_offset(row, grid.size.height, layout.rows, layout.cell_h)};
}

CellRecipe grid_cell_recipe(const AtlasGrid& grid, const std::optional<CropBox>& crop_box,
                            const std::optional<Box>& motion, const CellAids& aids)
{
    return {grid.layout.cell_w, grid.layout.cell_h, crop_box, motion, aids};
}

} // namespace vantelle
