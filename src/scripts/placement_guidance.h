#pragma once

#include "base/export_settings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantelle {

// The fastest a Manual UV script steps in-world: it changes frames on its timer, and the
// simulator runs timers at its own frame rate, about 45 a second at best.
inline constexpr double MANUAL_UV_MAX_FPS = 45.0;

// What to tell a creator about putting an export in-world, one line each: which one script of
// `scripts` (the export's script file names, for `atlas_count` atlases) goes in the prim, and,
// when Manual UV scripts are asked to step faster than they can, that they will play slower.
// Never throws.
std::vector<std::string> placement_guidance(const ExportSettings& settings, std::size_t atlas_count,
                                            const std::vector<std::string>& scripts);

// The same for the files an export wrote, as export_to lists them: the atlases, then the
// scripts (every name ending in .lsl).
std::vector<std::string> placement_guidance(const ExportSettings& settings,
                                            const std::vector<std::string>& written);

} // namespace vantelle
