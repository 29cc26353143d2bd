/*
 * Measures the frames' visible pixels and turns them into a grid and an atlas size. visible_bounds
 * measures each frame within its crop region, optionally through the caches in FrameResults;
 * trimmed_source_size and motion_box reduce those boxes to the size the cells are shaped after.
 * calculate_layout picks columns and rows, either fixed by the settings or solved from the count,
 * and calculate_atlas_dimensions derives the atlas height from the cell's aspect ratio. The
 * ExportSettings overloads read the settings and pass to the LayoutSettings forms.
 */
#include "atlas/layout_solver.h"

#include "base/parallel_for.h"
#include "imaging/image_ops.h"
#include "selection/crop_box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace vantelle {
namespace {

// Nearest integer, halves to the even one.
long long round_half_even(double value) { return std::llrint(value); }

// Divisor pair closest to a square: no empty cell, laid wider than tall.
std::pair<int, int> exact_divisor_grid(int count)
{
    // Starts at one row of count columns. Ties keep the first divisor found: 12 gives 3 x 4 (score
    // 1) before 4 x 3, then the swap makes it 4 x 3. A prime such as 7 can only give 1 x 7,
    // swapped to 7 x 1.
    int best_cols = count, best_rows = 1;
    int best_score = 999999;
    for (int c = 1; c <= count; ++c) {
        if (count % c != 0)
            continue;
        const int r = count / c;
        const int score = std::abs(c - r);
        if (score < best_score) {
            best_cols = c, best_rows = r, best_score = score;
        }
    }
    if (best_rows > best_cols)
        std::swap(best_cols, best_rows);
    return {best_cols, best_rows};
}

// Near-square grid that may leave empty cells; one empty cell weighs like a shape difference of
// 12 and single rows or columns are all but ruled out.
std::pair<int, int> scored_grid(int count)
{
    int best_cols = 1, best_rows = count;
    long long best_score = 999999999;
    for (int c = 1; c <= count; ++c) {
        // Rows rounded up so every frame has a cell. Example for 10: 2 x 5 scores 3 * 25 = 75, 3 x
        // 4 scores 25 + 2 * 300 = 625 and 10 x 1 pays the strip penalty, so 2 x 5 wins and is
        // swapped to 5 x 2.
        const int r = (count + c - 1) / c;
        const long long unused = static_cast<long long>(c) * r - count;
        const long long strip = (c == 1 || r == 1) ? 100000 : 0;
        const long long score = strip + std::abs(c - r) * 25LL + unused * 300;
        if (score < best_score) {
            best_cols = c, best_rows = r, best_score = score;
        }
    }
    if (best_rows > best_cols)
        std::swap(best_cols, best_rows);
    return {best_cols, best_rows};
}

} // namespace

// Each frame's visible box inside its crop region, relative to the region; no value for a frame
// without a visible pixel.
std::vector<std::optional<Box>> visible_bounds(const FrameList& selected,
                                               const std::optional<CropBox>& crop_box,
                                               FrameResults* remembered)
{
    // Each task writes only its own index of bounds.
    std::vector<std::optional<Box>> bounds(selected.size());
    parallel_for(selected.size(), [&](std::size_t i) {
        const FrameImage& image = selected[i]->image;
        const Box region = crop_region(image.size(), crop_box);
        if (!remembered) {
            bounds[i] = visible_bounds_in(image, region);
            return;
        }
        const auto measure = [&]() -> std::optional<Box> {
            // The whole-frame bounds are cached under the full frame box, so they survive a change
            // of crop box; only the part overlapping the region is measured again.
            const std::optional<Box> whole = remembered->frame_bounds.get(
                selected[i], Box{0, 0, image.width(), image.height()}, [&] {
                    return visible_bounds_in(image, Box{0, 0, image.width(), image.height()});
                });
            if (!whole)
                return std::nullopt;
            const Box overlap{std::max(region.left, whole->left), std::max(region.top, whole->top),
                              std::min(region.right, whole->right),
                              std::min(region.bottom, whole->bottom)};
            // The visible pixels lie wholly outside the crop region, so the frame has none inside
            // it.
            if (overlap.width() <= 0 || overlap.height() <= 0)
                return std::nullopt;
            const std::optional<Box> inside = visible_bounds_in(image, overlap);
            if (!inside)
                return std::nullopt;
            // inside is relative to overlap; shifting by the gap between overlap and region makes
            // it relative to region, as the uncached path returns. Example: region left 10,
            // overlap left 25 and inside left 0 give left 15.
            const int dx = overlap.left - region.left, dy = overlap.top - region.top;
            return Box{inside->left + dx, inside->top + dy, inside->right + dx,
                       inside->bottom + dy};
        };
        // Every refresh of the estimate asks again, usually with nothing changed.
        bounds[i] = remembered->visible_bounds.get(selected[i], region, measure);
    });
    return bounds;
}

Size trimmed_source_size(const FrameList& selected, const std::optional<CropBox>& crop_box,
                         FrameResults* remembered)
{
    const std::vector<std::optional<Box>> bounds = visible_bounds(selected, crop_box, remembered);
    std::vector<Size> visible(selected.size());
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const Box region = crop_region(selected[i]->image.size(), crop_box);
        // A frame with no visible pixel counts with its whole cropped size, clamped to at least 0.
        visible[i] = bounds[i] ? Size{bounds[i]->width(), bounds[i]->height()}
                               : Size{std::max(region.width(), 0), std::max(region.height(), 0)};
    }
    // Starting at 1 x 1 keeps the result at least 1 each way, also for an empty selection.
    Size result{1, 1};
    for (const Size& s : visible) {
        result.width = std::max(result.width, s.width);
        result.height = std::max(result.height, s.height);
    }
    return result;
}

Box motion_box(const FrameList& selected, const std::optional<CropBox>& crop_box,
               FrameResults* remembered)
{
    // The first frame's region is used for every frame to convert region-relative boxes back to
    // frame pixels.
    const Box region = crop_region(selected.front()->image.size(), crop_box);
    std::optional<Box> united;
    for (const std::optional<Box>& b : visible_bounds(selected, crop_box, remembered)) {
        if (!b)
            continue;
        const Box in_frame{region.left + b->left, region.top + b->top, region.left + b->right,
                           region.top + b->bottom};
        united =
            united ? Box{std::min(united->left, in_frame.left), std::min(united->top, in_frame.top),
                         std::max(united->right, in_frame.right),
                         std::max(united->bottom, in_frame.bottom)}
                   : in_frame;
    }
    return united.value_or(region);
}

Size cell_source_size(const FrameList& selected, const ExportSettings& settings,
                      const std::optional<CropBox>& crop_box, FrameResults* remembered)
{
    // The motion box only replaces the trimmed size with keep_motion_var set and frames present,
    // since motion_box needs a first frame.
    if (!settings.keep_motion_var || selected.empty())
        return trimmed_source_size(selected, crop_box, remembered);
    const Box box = motion_box(selected, crop_box, remembered);
    return {std::max(1, box.width()), std::max(1, box.height())};
}

LayoutSettings read_layout_settings(const ExportSettings& settings)
{
    LayoutSettings read;
    read.atlas_size = read_atlas_size(settings);
    read.columns = read_columns(settings);
    read.script_type = read_script_type(settings);
    read.pot_height = settings.pot_height_var;
    return read;
}

// Reads only the atlas size and the power-of-two flag, so a bad columns value cannot throw here.
Size calculate_atlas_dimensions(int cols, int rows, Size trimmed, const ExportSettings& settings)
{
    LayoutSettings read;
    read.atlas_size = read_atlas_size(settings);
    read.pot_height = settings.pot_height_var;
    return calculate_atlas_dimensions(cols, rows, trimmed, read);
}

Size calculate_atlas_dimensions(int cols, int rows, Size trimmed, const LayoutSettings& settings)
{
    const int atlas_width = settings.atlas_size;
    // Width over height, never below 0.001, with the height taken as at least 1 so it never
    // divides by zero.
    const double ratio =
        std::max(0.001, static_cast<double>(trimmed.width) / std::max(1, trimmed.height));
    const int cell_w = std::max(1, atlas_width / std::max(1, cols));
    // Example: atlas 1024 and 5 columns give cell_w 204; cells shaped 300 x 200 (ratio 1.5) give
    // cell_h 136; 2 rows give a height of 272, which pot_height raises to 512.
    const long long cell_h = std::max(1LL, round_half_even(cell_w / ratio));
    long long height = std::max(1LL, cell_h * std::max(1, rows));
    // The atlas is never taller than it is wide.
    if (height > atlas_width)
        height = atlas_width;
    if (settings.pot_height) {
        // Second Life would otherwise round the height to a power of two on upload, mostly down.
        long long power = 1;
        while (power < height)
            power *= 2;
        // Capped at the width again, so a width that is not a power of two bounds the height: 1000
        // wide rounds 600 up to 1024, then back down to 1000.
        height = std::min<long long>(power, atlas_width);
    }
    return {atlas_width, static_cast<int>(height)};
}

AtlasLayout calculate_layout(int count, Size trimmed, const ExportSettings& settings)
{
    return calculate_layout(count, trimmed, read_layout_settings(settings));
}

AtlasLayout calculate_layout(int count, Size trimmed, const LayoutSettings& settings)
{
    count = std::max(1, count);
    int cols = 0, rows = 0;
    if (settings.columns) {
        cols = *settings.columns;
        // Fixed columns: rows rounded up, e.g. 10 frames in 4 columns take 3 rows.
        rows = std::max(1, (count + cols - 1) / cols);
    } else {
        // TextureAnim gets a grid with no empty cell; other script types get the scored grid,
        // which may leave some.
        std::tie(cols, rows) = settings.script_type == ScriptType::TextureAnim
                                   ? exact_divisor_grid(count)
                                   : scored_grid(count);
    }
    const Size atlas = calculate_atlas_dimensions(cols, rows, trimmed, settings);
    // The cell height comes from the final atlas height, so it reflects the height cap and
    // power-of-two rounding and may differ from the rounded cell height used to size the atlas.
    return {atlas.width, cols, rows, std::max(1, atlas.width / cols),
            std::max(1, atlas.height / rows)};
}

} // namespace vantelle
