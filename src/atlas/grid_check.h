#pragma once

#include "atlas/layout_solver.h"

#include <optional>
#include <string>
#include <vector>

namespace vantelle {

// llSetTextureAnim takes at most this many columns and, separately, rows.
inline constexpr int MAX_TEXTURE_ANIM_GRID_SIDE = 255;

// Why the grid of `count` frames with cells shaped like `trimmed` cannot show every frame in
// Second Life, as a message that says what to change, or no value when it can. A grid with more
// columns than the atlas has pixels across, or more rows than it has pixels down, loses frames
// whatever the script; the texture-animation scripts cannot play more than 255 columns or rows.
// The message offers only changes that would make the grid playable on their own; `split` says
// the frames are already split into atlases, where fewer frames per atlas is what helps.
std::optional<std::string> grid_problem(int count, Size trimmed, const LayoutSettings& settings,
                                        bool split = false);

// The first grid_problem among the chunks' own layouts, laid out as the export lays them out.
// Throws as calculate_layout does.
std::optional<std::string> chunks_grid_problem(const std::vector<FrameList>& chunks, Size trimmed,
                                               const LayoutSettings& settings, bool split);

} // namespace vantelle
