#pragma once

#include "export/export.h"
#include "inworld/export_playback.h"

#include <string>
#include <vector>

namespace vantelle {

// How far off the face is seen, as the window offers it: the mip level the viewer then draws.
enum class Distance { Near, Medium, Far };

// Near shows the full texture (level 0), Medium a quarter of its width (level 2), Far a
// sixteenth (level 4), what a face a few metres across shows from across a region.
int distance_mip_level(Distance distance);

// What the window's in-world view shows of an export made in memory.
struct InWorldShow {
    ExportPlayback playback; // one pass of the chosen script
    double pass_seconds = 0.0;
    // The lines under the view: the script played, what the upload will do, then which script
    // goes in the prim and how fast it can play there.
    std::vector<std::string> lines;
};

// Plays one pass (see one_pass_seconds) of the script chosen_script picks from `made` at
// `distance`, and says what uploading its atlases will do and where its scripts go. Throws
// Error as play_export does.
InWorldShow in_world_show(const MadeExport& made, const ExportSettings& settings,
                          Distance distance);

// How long, in milliseconds, the face shows timeline entry `index` of `show`: until the next
// entry, or the end of the pass for the last; at least 1.
int entry_duration_ms(const InWorldShow& show, std::size_t index);

} // namespace vantelle
