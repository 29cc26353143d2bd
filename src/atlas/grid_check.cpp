/*
 * Decides whether the grid a frame count would get can show every frame in Second Life and, when
 * it cannot, writes a message naming changes that help. grid_of builds the layout and atlas height
 * with the same solver calls the export uses, and two tests judge it: pixels too few for the
 * cells, and the texture-animation side limit. remedies reruns the whole check on altered copies
 * of the settings, so each change it names has been seen to work alone. chunks_grid_problem checks
 * each chunk in order and returns the first message.
 */
#include "atlas/grid_check.h"

#include "base/constants.h"

#include <charconv>
#include <string>
#include <string_view>

namespace vantelle {
namespace {

// Pairs the layout with the atlas height, which AtlasLayout does not hold.
struct Grid {
    AtlasLayout layout;
    int atlas_height = 1;
};

Grid grid_of(int count, Size trimmed, const LayoutSettings& settings)
{
    Grid grid;
    grid.layout = calculate_layout(count, trimmed, settings);
    grid.atlas_height =
        calculate_atlas_dimensions(grid.layout.cols, grid.layout.rows, trimmed, settings).height;
    return grid;
}

// Each cell needs at least one pixel each way. Example: 2000 frames in one row on a 1024-wide
// atlas need 2000 columns, more than the 1024 pixels across.
bool loses_frames(const Grid& grid)
{
    return grid.layout.cols > grid.layout.atlas_width || grid.layout.rows > grid.atlas_height;
}

// Only the TextureAnim script has this limit, so with Manual UV this test never fails.
bool beyond_texture_anim(const Grid& grid, const LayoutSettings& settings)
{
    return settings.script_type == ScriptType::TextureAnim &&
           (grid.layout.cols > MAX_TEXTURE_ANIM_GRID_SIDE ||
            grid.layout.rows > MAX_TEXTURE_ANIM_GRID_SIDE);
}

bool plays(int count, Size trimmed, const LayoutSettings& settings)
{
    const Grid grid = grid_of(count, trimmed, settings);
    return !loses_frames(grid) && !beyond_texture_anim(grid, settings);
}

std::string grid_text(const AtlasLayout& layout)
{
    return std::to_string(layout.cols) + " x " + std::to_string(layout.rows);
}

// The changes that would let every frame play, each tried on its own, written as one sentence.
// Advice is only given where it works: a prime count keeps its single row of `count` columns on
// any atlas size, so a larger atlas cannot bring it under llSetTextureAnim's limit.
std::string remedies(int count, Size trimmed, const Grid& grid, const LayoutSettings& settings,
                     bool split)
{
    // Each change is applied to a fresh copy of the settings, so no two changes are ever combined.
    const auto plays_with = [&](auto change) {
        LayoutSettings changed = settings;
        change(changed);
        return plays(count, trimmed, changed);
    };
    // Fewer frames always work in the end: a single frame fills a 1 x 1 grid.
    std::vector<std::string> ways = {split ? "Use fewer frames or lower Max frames per atlas"
                                           : "Use fewer frames or split into multiple atlases"};
    bool larger_atlas = false;
    // Any one larger supported size that plays is enough to offer the advice.
    for (const int size : SUPPORTED_ATLAS_SIZES)
        if (size > settings.atlas_size)
            larger_atlas =
                larger_atlas || plays_with([&](LayoutSettings& s) { s.atlas_size = size; });
    if (larger_atlas)
        ways.push_back("choose a larger atlas size");

    bool fewer_columns = false, more_columns = false, some_columns = false;
    // Entries that do not parse as a number, such as "Auto", are skipped.
    for (const std::string_view text : SUPPORTED_COLUMNS) {
        int columns = 0;
        if (std::from_chars(text.data(), text.data() + text.size(), columns).ec != std::errc{})
            continue; // "Auto"
        if (!plays_with([&](LayoutSettings& s) { s.columns = columns; }))
            continue;
        some_columns = true;
        // Fewer and more are judged against the columns of the grid being refused, not against the
        // setting's text.
        fewer_columns = fewer_columns || columns < grid.layout.cols;
        more_columns = more_columns || columns > grid.layout.cols;
    }
    // With columns on Auto, any fixed count that plays gives one general piece of advice rather
    // than a direction.
    if (!settings.columns && some_columns)
        ways.push_back("choose a number of columns");
    if (settings.columns && fewer_columns)
        ways.push_back("choose fewer columns");
    if (settings.columns && more_columns)
        ways.push_back("choose more columns");
    if (settings.columns && plays_with([](LayoutSettings& s) { s.columns.reset(); }))
        ways.push_back("set the columns to Auto");

    if (settings.script_type == ScriptType::TextureAnim &&
        plays_with([](LayoutSettings& s) { s.script_type = ScriptType::ManualUv; }))
        ways.push_back("choose the script type Manual UV");

    // Joins the ways with commas and a final ", or ", e.g. three ways read "A, B, or C.".
    std::string text = ways.front();
    for (std::size_t i = 1; i < ways.size(); ++i)
        text += (i + 1 == ways.size() ? ", or " : ", ") + ways[i];
    return text + ".";
}

} // namespace

std::optional<std::string> grid_problem(int count, Size trimmed, const LayoutSettings& settings,
                                        bool split)
{
    const Grid grid = grid_of(count, trimmed, settings);
    const AtlasLayout& layout = grid.layout;
    // Builds "1 frame" or "N frames" as the message's subject.
    const std::string frames = std::to_string(count) + (count == 1 ? " frame" : " frames");
    // Checked first, so a grid that fails both tests is described by its missing pixels.
    if (loses_frames(grid))
        return frames + " need a grid of " + grid_text(layout) + " cells, more than the " +
               std::to_string(layout.atlas_width) + " x " + std::to_string(grid.atlas_height) +
               " pixels of the atlas, so some frames would be lost. " +
               remedies(count, trimmed, grid, settings, split);
    if (beyond_texture_anim(grid, settings))
        return frames + " need a grid of " + grid_text(layout) +
               " cells, but llSetTextureAnim plays at most " +
               std::to_string(MAX_TEXTURE_ANIM_GRID_SIDE) + " columns and " +
               std::to_string(MAX_TEXTURE_ANIM_GRID_SIDE) + " rows. " +
               remedies(count, trimmed, grid, settings, split);
    return std::nullopt;
}

std::optional<std::string> chunks_grid_problem(const std::vector<FrameList>& chunks, Size trimmed,
                                               const LayoutSettings& settings, bool split)
{
    // Stops at the first chunk with a problem; later chunks are not checked.
    for (const FrameList& chunk : chunks)
        if (std::optional<std::string> problem =
                grid_problem(static_cast<int>(chunk.size()), trimmed, settings, split))
            return problem;
    return std::nullopt;
}

} // namespace vantelle
