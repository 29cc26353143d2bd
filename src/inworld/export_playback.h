#pragma once

#include "export/export.h"
#include "imaging/image.h"
#include "inworld/script_reading.h"
#include "inworld/timeline.h"
#include "inworld/upload.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantelle {

struct PlayOptions {
    std::string script_name; // a script file in the folder; empty picks one (see chosen_script)
    int mip_level = 0;
    double seconds = 10.0;
    int max_side = DEFAULT_UPLOAD_SIDE;
};

// One atlas of the export as the script finds it in-world.
struct PlayedTexture {
    std::string texture_name; // the name the script asks for
    std::string file_name;    // the PNG that uploads under that name
    Size atlas;               // as exported
    Size uploaded;            // after upload
    Image texture;            // the uploaded texture at the chosen mip level
};

// An export played as Second Life would play it.
struct ExportPlayback {
    ScriptPlan plan;
    int mip_level = 0;
    std::vector<PlayedTexture> textures; // in the order the script first uses them
    std::vector<TimelineEntry> timeline;
};

// The script to play from `folder`: `requested` when given (a file name there), else the
// multi-atlas controller when the folder holds one, else the first basic loop, ping-pong or
// one-shot script in name order. Throws Error when there is none or the requested one is missing.
std::string chosen_script(const std::filesystem::path& folder, const std::string& requested);

// Reads the chosen script and the atlases it names back from `folder`, uploads each as Second
// Life would, takes the mip level and plays the script for the seconds asked. A texture is found
// as the viewer would: the PNG whose name becomes the script's texture name on upload. Throws
// Error naming the script or file that cannot be read or played.
ExportPlayback play_export(const std::filesystem::path& folder, const PlayOptions& options);

// The same for an export made in memory, as if its files had been written to a folder of their
// own: what a playback of that folder would show.
ExportPlayback play_export(const MadeExport& made, const PlayOptions& options);

// What the script `script_name` of `made` does, read from its text. Throws Error as
// read_script does, or when `made` has no such script.
ScriptPlan made_script_plan(const MadeExport& made, const std::string& script_name);

// The script play_export(made, ...) chooses when none is asked for, by the rule of chosen_script.
std::string chosen_script(const MadeExport& made, const std::string& requested);

// The texture of `playback` that `entry` shows.
const PlayedTexture& texture_of(const ExportPlayback& playback, const TimelineEntry& entry);

// The picture the face shows for `entry`: its window of the texture, on a face of `face` pixels,
// by default the window's size in the exported atlas.
Image entry_picture(const ExportPlayback& playback, const TimelineEntry& entry,
                    std::optional<Size> face = std::nullopt);

} // namespace vantelle
