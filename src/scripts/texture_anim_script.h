#pragma once

#include "base/export_settings.h"
#include "scripts/chunk_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The llSetTextureAnim script for the first atlas of the export: mode "basic" loops, "pingpong"
// bounces, any other key plays once. Reads face_var and fps_var; throws Error for an infinite
// rate or empty or mismatched lists.
std::string make_script(std::string_view mode, const std::vector<std::string>& atlas_names,
                        const std::vector<ChunkLayout>& layouts, const ExportSettings& settings);

} // namespace vantelle
