#include "atlas/grid_check.h"

#include <string>

namespace vantelle {
namespace {

std::string grid_text(const AtlasLayout& layout)
{
    return std::to_string(layout.cols) + " x " + std::to_string(layout.rows);
}

// The changes that would give a smaller grid or a larger atlas, written as one sentence.
std::string remedies(const AtlasLayout& layout, int atlas_height, const LayoutSettings& settings,
                     bool manual_uv_helps)
{
    std::string text = "Use fewer frames or split into multiple atlases";
    if (settings.atlas_size < 2048)
        text += ", choose a larger atlas size";
    if (settings.columns) {
        if (layout.cols > settings.atlas_size || layout.cols > MAX_TEXTURE_ANIM_GRID_SIDE)
            text += ", choose fewer columns";
        else if (layout.rows > atlas_height || layout.rows > MAX_TEXTURE_ANIM_GRID_SIDE)
            text += ", choose more columns";
    }
    if (manual_uv_helps)
        text += ", or choose the script type Manual UV";
    return text + ".";
}

} // namespace

std::optional<std::string> grid_problem(int count, const AtlasLayout& layout, int atlas_height,
                                        const LayoutSettings& settings)
{
    const std::string frames = std::to_string(count) + (count == 1 ? " frame" : " frames");
    if (layout.cols > layout.atlas_width || layout.rows > atlas_height) {
        // Manual UV only helps where it would pick a squarer automatic grid.
        const bool manual_uv_helps =
            !settings.columns && settings.script_type == ScriptType::TextureAnim;
        return frames + " need a grid of " + grid_text(layout) + " cells, more than the " +
               std::to_string(layout.atlas_width) + " x " + std::to_string(atlas_height) +
               " pixels of the atlas, so some frames would be lost. " +
               remedies(layout, atlas_height, settings, manual_uv_helps);
    }
    if (settings.script_type == ScriptType::TextureAnim &&
        (layout.cols > MAX_TEXTURE_ANIM_GRID_SIDE || layout.rows > MAX_TEXTURE_ANIM_GRID_SIDE)) {
        return frames + " need a grid of " + grid_text(layout) +
               " cells, but llSetTextureAnim plays at most " +
               std::to_string(MAX_TEXTURE_ANIM_GRID_SIDE) + " columns and " +
               std::to_string(MAX_TEXTURE_ANIM_GRID_SIDE) + " rows. " +
               remedies(layout, atlas_height, settings, true);
    }
    return std::nullopt;
}

std::optional<std::string> chunks_grid_problem(const std::vector<FrameList>& chunks, Size trimmed,
                                               const LayoutSettings& settings)
{
    for (const FrameList& chunk : chunks) {
        const int count = static_cast<int>(chunk.size());
        const AtlasLayout layout = calculate_layout(count, trimmed, settings);
        const Size atlas = calculate_atlas_dimensions(layout.cols, layout.rows, trimmed, settings);
        if (std::optional<std::string> problem =
                grid_problem(count, layout, atlas.height, settings))
            return problem;
    }
    return std::nullopt;
}

} // namespace vantelle
