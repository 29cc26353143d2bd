#pragma once

#include "atlas/made_ahead.h"
#include "base/task_token.h"
#include "imaging/image.h"
#include "scripts/script_writer.h"
#include "studio/studio.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// The source's file name without its last extension, or a folder's (an image sequence's) whole
// name, spaces replaced by underscores.
std::string export_stem(const std::filesystem::path& source);

// "«stem»_sl_atlas_«width»x«height»«suffix».png"; the suffix "_part_NN" (number from 1, at least
// two digits) only when the export has more than one atlas.
std::string atlas_file_name(const std::string& stem, Size atlas, int index, int atlas_count);

// What an export of the studio's selected frames is made of, settled before any pixel is drawn.
struct ExportPlan {
    std::vector<FrameList> chunks; // one atlas each
    Size trimmed;                  // the shape every chunk's cells take
    std::optional<Box> motion;     // the box every frame is cut to, when motion is kept
    bool opaque = false;           // atlases written without alpha
};

// Selects, chunks and measures the frames, then checks that the chunks can play and fit their
// grids. Throws Error naming the first problem.
ExportPlan plan_export(const Studio& studio);

// Writes one PNG atlas per chunk of the selected frames into `folder` (created with its parents
// once plan_export has accepted the settings), then the scripts. Tells `task` 0 atlases of the
// total, then each saved atlas. Returns the names of the written files in order. Each file
// replaces its old version whole or not at all (see write_file_atomically), and temporary files
// of these names left by an export that was killed are removed. Atlases and cells found in
// `made_ahead` for the same frames and grid are used as they are. Throws Error on any failure;
// files written before it stay. When `task` is stopped, it ends between two files by throwing
// Cancelled with the names written so far: every other name is as it was before the export.
std::vector<std::string> export_to(const Studio& studio, const std::filesystem::path& folder,
                                   const std::string& stem,
                                   const TaskToken& task = TaskToken::unattended(),
                                   const MadeAhead* made_ahead = nullptr);

// One atlas of an export made in memory, as export_to would write it.
struct MadeAtlas {
    std::string name;
    Image picture;
    bool opaque = false; // written without an alpha channel (every alpha is 255)
};

// What export_to would write, made in memory and written nowhere.
struct MadeExport {
    std::vector<MadeAtlas> atlases;
    std::vector<ScriptFile> scripts; // "\n" line ends
};

// Makes the export of the studio's selected frames in memory: the same atlases and scripts
// export_to writes for `stem`, pixel for pixel and byte for byte but for the line ends. Throws
// Error as plan_export does, and Cancelled between two atlases once `task` is stopped.
MadeExport make_export(const Studio& studio, const std::string& stem,
                       const TaskToken& task = TaskToken::unattended());

// Creates `folder` with its parents unless it exists. Throws Error naming the folder and the
// cause when it cannot.
void create_output_folder(const std::filesystem::path& folder);

// What an export that wrote `written_names` has to tell its user besides success: atlas names
// that are not valid UTF-8 and names Second Life would change on upload, one notice after the
// other. Empty when there is nothing to tell.
std::string export_notes(const std::vector<std::string>& written_names);

} // namespace vantelle
