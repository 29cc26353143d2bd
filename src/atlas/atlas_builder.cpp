#include "atlas/atlas_builder.h"

#include "atlas/grid_check.h"

#include "base/error.h"
#include "base/lenient_parse.h"
#include "base/parallel_for.h"
#include "imaging/image_ops.h"
#include "selection/crop_box.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vantelle {

long long max_frames_per_atlas(const ExportSettings& settings)
{
    return std::max(1LL, safe_int(settings.max_frames_per_atlas_var, 64));
}

std::vector<FrameList> make_chunks(const FrameList& frames, const ExportSettings& settings)
{
    if (!settings.split_var)
        return {frames};
    const auto size = static_cast<std::size_t>(max_frames_per_atlas(settings));
    std::vector<FrameList> chunks;
    for (std::size_t start = 0, end = 0; start < frames.size(); start = end) {
        end = frames.size() - start > size ? start + size : frames.size();
        chunks.emplace_back(frames.begin() + static_cast<std::ptrdiff_t>(start),
                            frames.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

Image prepare_frame(const Image& source, int cell_w, int cell_h,
                    const std::optional<CropBox>& crop_box, const std::optional<Box>& motion)
{
    // Trimming is a second cut inside the crop region.
    const Box region = crop_region(source, crop_box);
    Box visible = region;
    if (motion)
        visible = *motion;
    else if (const std::optional<Box> bounds = alpha_bounds(source, region))
        visible = {region.left + bounds->left, region.top + bounds->top,
                   region.left + bounds->right, region.top + bounds->bottom};
    if (visible.width() <= 0 || visible.height() <= 0)
        throw Error("The crop box is empty; draw a crop box of at least 2 x 2 pixels.");

    const double source_ratio = static_cast<double>(visible.width()) / visible.height();
    const double cell_ratio = static_cast<double>(cell_w) / cell_h;
    long long new_w = 0, new_h = 0;
    if (source_ratio > cell_ratio) {
        new_w = cell_w;
        new_h = std::llrint(cell_w / source_ratio); // halves go to the even integer
    } else {
        new_h = cell_h;
        new_w = std::llrint(cell_h * source_ratio);
    }
    if (new_w < 1 || new_h < 1)
        throw Error("A frame's visible part (" + std::to_string(visible.width()) + " x " +
                    std::to_string(visible.height()) + " pixels) is too thin to fit a " +
                    std::to_string(cell_w) + " x " + std::to_string(cell_h) +
                    " cell. Crop it or change the grid.");

    Image cell(cell_w, cell_h);
    // The visible part is scaled where it lies; only a part reaching past the frame's edges (a
    // crop box drawn beyond them) is copied first, with transparency around the frame.
    const bool inside = visible.left >= 0 && visible.top >= 0 && visible.right <= source.width() &&
                        visible.bottom <= source.height();
    const int scaled_w = static_cast<int>(new_w), scaled_h = static_cast<int>(new_h);
    const Image scaled =
        inside ? resize_region(source, visible, scaled_w, scaled_h, ResampleFilter::Lanczos)
               : resize(crop(source, visible), scaled_w, scaled_h, ResampleFilter::Lanczos);
    // An odd leftover pixel goes to the right or bottom.
    composite_over(cell, scaled, static_cast<int>((cell_w - new_w) / 2),
                   static_cast<int>((cell_h - new_h) / 2));
    return cell;
}

BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box, const std::optional<Box>& motion,
                       const MadeAhead* made_ahead)
{
    const AtlasGrid grid =
        atlas_grid(static_cast<int>(chunk.size()), trimmed, read_layout_settings(settings));
    const CellRecipe recipe = grid_cell_recipe(grid, crop_box, motion);
    BuiltAtlas atlas{Image(grid.size.width, grid.size.height), grid.layout.cols, grid.layout.rows};
    // Cells never overlap, so frames are prepared and placed on separate threads; placing a cell
    // on the still transparent atlas copies it exactly, whatever the order.
    parallel_for(chunk.size(), [&](std::size_t i) {
        std::shared_ptr<const Image> cell =
            made_ahead ? made_ahead->find_cell(chunk[i]->original_index, recipe) : nullptr;
        if (!cell)
            cell = std::make_shared<const Image>(prepare_frame(*chunk[i]->image.pixels(),
                                                               recipe.cell_w, recipe.cell_h,
                                                               recipe.crop_box, recipe.motion));
        const CellCorner corner = cell_corner(grid, i);
        composite_over(atlas.image, *cell, corner.x, corner.y);
    });
    return atlas;
}

} // namespace vantelle
