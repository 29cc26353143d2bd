#pragma once

#include "base/export_settings.h"
#include "scripts/chunk_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The timer-driven script that shows the first atlas's frames one grid cell at a time: mode
// "basic" loops, "pingpong" bounces, any other key plays once. Reads face_var and fps_var; throws
// Error for an infinite rate or empty or mismatched lists.
std::string make_manual_uv_script(std::string_view mode,
                                  const std::vector<std::string>& atlas_names,
                                  const std::vector<ChunkLayout>& layouts,
                                  const ExportSettings& settings);

} // namespace vantelle
