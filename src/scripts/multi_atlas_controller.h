#pragma once

#include "base/export_settings.h"
#include "scripts/chunk_layout.h"

#include <string>
#include <vector>

namespace vantelle {

// The controller that plays every atlas in turn with llSetTextureAnim, switching on a timer after
// each atlas's duration, and starts over after the last. Reads face_var and fps_var; throws Error
// for an infinite rate or empty or mismatched lists.
std::string make_multi_atlas_controller(const std::vector<std::string>& atlas_names,
                                        const std::vector<ChunkLayout>& layouts,
                                        const ExportSettings& settings);

// The controller that steps through every frame of every atlas itself, by texture repeats and
// offsets, and restarts from the first frame when touched. Same inputs and errors as above.
std::string make_manual_uv_multi_atlas_controller(const std::vector<std::string>& atlas_names,
                                                  const std::vector<ChunkLayout>& layouts,
                                                  const ExportSettings& settings);

} // namespace vantelle
