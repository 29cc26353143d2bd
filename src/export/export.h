#pragma once

#include "studio/studio.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vantelle {

// The source's file name without its last extension, spaces replaced by underscores.
std::string export_stem(const std::filesystem::path& source);

// "«stem»_sl_atlas_«width»x«height»«suffix».png"; the suffix "_part_NN" (number from 1, at least
// two digits) only when the export has more than one atlas.
std::string atlas_file_name(const std::string& stem, Size atlas, int index, int atlas_count);

// Writes one PNG atlas per chunk of the selected frames into `folder` (created with its parents),
// then the scripts. Calls on_progress(0, total), then on_progress(i + 1, total) after each saved
// atlas. Returns the names of the written files in order. Throws Error on any failure; files
// written before it stay.
std::vector<std::string>
export_to(const Studio& studio, const std::filesystem::path& folder, const std::string& stem,
          const std::function<void(int done, int total)>& on_progress = {});

} // namespace vantelle
