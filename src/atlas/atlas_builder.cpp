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

std::vector<FrameList> make_chunks(const FrameList& frames, const ExportSettings& settings)
{
    if (!settings.split_var)
        return {frames};
    const std::size_t size =
        static_cast<std::size_t>(std::max(1LL, safe_int(settings.max_frames_per_atlas_var, 64)));
    std::vector<FrameList> chunks;
    for (std::size_t start = 0, end = 0; start < frames.size(); start = end) {
        end = frames.size() - start > size ? start + size : frames.size();
        chunks.emplace_back(frames.begin() + static_cast<std::ptrdiff_t>(start),
                            frames.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

int cell_offset(int index, int extent, int count, int cell)
{
    // index * extent / count + (extent / count - cell) / 2, as one exact fraction n / d.
    const long long n = 2LL * index * extent + extent - static_cast<long long>(count) * cell;
    const long long d = 2LL * count;
    long long quotient = n / d;
    long long remainder = n % d;
    if (remainder < 0) {
        quotient -= 1;
        remainder += d;
    }
    if (2 * remainder > d || (2 * remainder == d && quotient % 2 != 0))
        quotient += 1;
    return static_cast<int>(quotient);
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

CellRecipe chunk_cell_recipe(int count, Size trimmed, const LayoutSettings& settings,
                             const std::optional<CropBox>& crop_box,
                             const std::optional<Box>& motion)
{
    const AtlasLayout layout = calculate_layout(count, trimmed, settings);
    return {layout.cell_w, layout.cell_h, crop_box, motion};
}

BuiltAtlas build_atlas(const FrameList& chunk, Size trimmed, const ExportSettings& settings,
                       const std::optional<CropBox>& crop_box, const std::optional<Box>& motion,
                       const PreparedCells* prepared)
{
    const LayoutSettings read = read_layout_settings(settings);
    const int count = static_cast<int>(chunk.size());
    const AtlasLayout layout = calculate_layout(count, trimmed, read);
    const Size size = calculate_atlas_dimensions(layout.cols, layout.rows, trimmed, read);
    if (const std::optional<std::string> problem = grid_problem(count, layout, size.height, read))
        throw Error(*problem);
    const CellRecipe recipe{layout.cell_w, layout.cell_h, crop_box, motion};
    BuiltAtlas atlas{Image(size.width, size.height), layout.cols, layout.rows};
    // Cells never overlap, so frames are prepared and placed on separate threads; placing a cell
    // on the still transparent atlas copies it exactly, whatever the order.
    parallel_for(chunk.size(), [&](std::size_t i) {
        const int col = static_cast<int>(i % static_cast<std::size_t>(layout.cols));
        const int row = static_cast<int>(i / static_cast<std::size_t>(layout.cols));
        const int x = cell_offset(col, size.width, layout.cols, layout.cell_w);
        const int y = cell_offset(row, size.height, layout.rows, layout.cell_h);
        std::shared_ptr<const Image> cell =
            prepared ? prepared->find(chunk[i]->original_index, recipe) : nullptr;
        if (!cell)
            cell = std::make_shared<const Image>(prepare_frame(
                *chunk[i]->image.pixels(), layout.cell_w, layout.cell_h, crop_box, motion));
        composite_over(atlas.image, *cell, x, y);
    });
    return atlas;
}

} // namespace vantelle
