#pragma once

#include "base/export_settings.h"
#include "base/setting_choices.h"
#include "scripts/chunk_layout.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// One LSL script of an export: its file name (UTF-8) and its text, with "\n" line ends.
struct ScriptFile {
    std::string name;
    std::string text;
};

// The LSL scripts of one export: the ticked single-atlas scripts of the chosen family, then a
// controller when there are two or more atlases. `atlas_names` are file names (UTF-8), one per
// entry of `layouts`. Throws Error when the FPS cannot play (see check_playback_rate).
std::vector<ScriptFile> make_scripts(const std::string& stem,
                                     const std::vector<std::string>& atlas_names,
                                     const std::vector<ChunkLayout>& layouts,
                                     const ExportSettings& settings);

// Writes make_scripts' scripts into `folder` (which exists), each with the platform's line ends.
// Throws Error when a file cannot be written or the scripts cannot be made; files written before
// stay. Returns the names of the written files, in the order written.
std::vector<std::string> write_scripts(const std::filesystem::path& folder, const std::string& stem,
                                       const std::vector<std::string>& atlas_names,
                                       const std::vector<ChunkLayout>& layouts,
                                       const ExportSettings& settings);

// The names write_scripts gives the scripts of an export of `atlas_count` atlases, in the order
// it writes them.
std::vector<std::string> script_file_names(const std::string& stem, std::size_t atlas_count,
                                           const ExportSettings& settings);

// The playback rate the scripts use: safe_float(fps_var, 10.0), at least 0.1 (not-a-number
// gives 0.1). Throws Error("FPS must be a finite number.") when the text means infinity, and
// Error when the rate is beyond what an LSL float holds.
double playback_rate(const ExportSettings& settings);

// Throws Error when the scripts for atlases of these frame counts could not play at the FPS:
// playback_rate's refusals, and a texture-animation controller whose duration for an atlas
// would print as zero.
void check_playback_rate(const ExportSettings& settings,
                         const std::vector<int>& atlas_frame_counts);

} // namespace vantelle
