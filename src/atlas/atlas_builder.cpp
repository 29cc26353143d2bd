#include "atlas/atlas_builder.h"

#include "atlas/grid_check.h"

#include "base/error.h"
#include "base/lenient_parse.h"
#include "base/parallel_for.h"
#include "imaging/edge_fill.h"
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

long long cell_padding(const ExportSettings& settings)
{
    return std::clamp(safe_int(settings.cell_padding_var, 0), 0LL,
                      static_cast<long long>(MAX_CELL_PADDING));
}

CellAids cell_aids(const ExportSettings& settings)
{
    return {settings.sharp_scaling_var, settings.bleed_var,
            static_cast<int>(cell_padding(settings))};
}

bool every_frame_opaque(const FrameList& frames)
{
    return std::all_of(frames.begin(), frames.end(),
                       [](const FramePtr& frame) { return frame->image.opaque(); });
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
                    const std::optional<CropBox>& crop_box, const std::optional<Box>& motion,
                    const CellAids& aids, ResampleScratch* scratch)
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

    // The padding never takes a cell's last pixel from the frame.
    const int padding = std::clamp(aids.padding, 0, std::min((cell_w - 1) / 2, (cell_h - 1) / 2));
    const int inner_w = cell_w - 2 * padding, inner_h = cell_h - 2 * padding;
    // Pixel art enlarged by a whole factor keeps every pixel a square block; a frame larger than
    // the cell is shrunk as usual.
    const int factor = aids.sharp && visible.width() <= inner_w && visible.height() <= inner_h
                           ? std::min(inner_w / visible.width(), inner_h / visible.height())
                           : 0;
    const double source_ratio = static_cast<double>(visible.width()) / visible.height();
    const double cell_ratio = static_cast<double>(inner_w) / inner_h;
    long long new_w = 0, new_h = 0;
    if (factor > 0) {
        new_w = static_cast<long long>(visible.width()) * factor;
        new_h = static_cast<long long>(visible.height()) * factor;
    } else if (source_ratio > cell_ratio) {
        new_w = inner_w;
        new_h = std::llrint(inner_w / source_ratio); // halves go to the even integer
    } else {
        new_h = inner_h;
        new_w = std::llrint(inner_h * source_ratio);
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
        factor > 0 ? enlarge_by(crop(source, visible), factor)
        : inside
            ? resize_region(source, visible, scaled_w, scaled_h, ResampleFilter::Lanczos, scratch)
            : resize(crop(source, visible), scaled_w, scaled_h, ResampleFilter::Lanczos, scratch);
    // An odd leftover pixel goes to the right or bottom.
    composite_over(cell, scaled, padding + static_cast<int>((inner_w - new_w) / 2),
                   padding + static_cast<int>((inner_h - new_h) / 2));
    if (padding > 0)
        extrude_edges(cell, {padding, padding, padding + inner_w, padding + inner_h});
    if (aids.bleed)
        bleed_into_transparency(cell, {0, 0, cell_w, cell_h});
    return cell;
}

BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box, const std::optional<Box>& motion,
                       const MadeAhead* made_ahead)
{
    const AtlasGrid grid =
        atlas_grid(static_cast<int>(chunk.size()), trimmed, read_layout_settings(settings));
    const CellRecipe recipe = grid_cell_recipe(grid, crop_box, motion, cell_aids(settings));
    BuiltAtlas atlas{Image(grid.size.width, grid.size.height), grid.layout.cols, grid.layout.rows};
    // Cells never overlap, so frames are prepared and placed on separate threads. A cell is
    // copied, not drawn over the atlas, so its transparent pixels keep any colour bled into them.
    // The cells share their sizes, so each task borrows the scaling's weights and rows.
    ResampleScratchPool scratches;
    parallel_for(chunk.size(), [&](std::size_t i) {
        std::shared_ptr<const Image> cell =
            made_ahead ? made_ahead->find_cell(chunk[i]->original_index, recipe) : nullptr;
        if (!cell) {
            const ResampleScratchPool::Lease scratch = scratches.borrow();
            cell = std::make_shared<const Image>(
                prepare_frame(*chunk[i]->image.pixels(), recipe.cell_w, recipe.cell_h,
                              recipe.crop_box, recipe.motion, recipe.aids, &*scratch));
        }
        const CellCorner corner = cell_corner(grid, i);
        copy_into(atlas.image, *cell, corner.x, corner.y);
    });
    return atlas;
}

void fill_for_opaque(Image& atlas, const AtlasGrid& grid, std::size_t count)
{
    // Each cell is filled from its own pixels first; marked opaque, the cells then fill the gaps
    // and the empty cells around them, each gap pixel from the nearest cell.
    for (std::size_t i = 0; i < count; ++i) {
        const CellCorner corner = cell_corner(grid, i);
        const Box cell{corner.x, corner.y, corner.x + grid.layout.cell_w,
                       corner.y + grid.layout.cell_h};
        bleed_into_transparency(atlas, cell);
        for (int y = std::max(cell.top, 0); y < std::min(cell.bottom, atlas.height()); ++y)
            for (int x = std::max(cell.left, 0); x < std::min(cell.right, atlas.width()); ++x)
                atlas.row(y)[std::size_t(x) * 4 + 3] = 255;
    }
    bleed_into_transparency(atlas, {0, 0, atlas.width(), atlas.height()});
    for (std::size_t i = 3; i < atlas.byte_size(); i += 4)
        atlas.data()[i] = 255;
}

} // namespace vantelle
