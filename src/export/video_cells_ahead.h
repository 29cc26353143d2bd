#pragma once

#include "atlas/prepared_cells.h"
#include "sources/decode_progress.h"
#include "studio/studio.h"

#include <filesystem>
#include <functional>

namespace vantelle {

// Loads the video at `path` into `studio` for one export without holding its pictures: the cell
// each frame will take is made into `cells` while its picture is at hand. Which cells the export
// will want is worked out when the first picture arrives, on a copy of the studio loaded with as
// many frames as the video's stated length gives and then passed to `settle`, which applies the
// settings the export will be made with. The frames keep no pictures, so an export that asks for
// a cell that was not made (the stated length was off, or the settings read pixels, as duplicate
// removal does) throws PictureNotHeld, and the video must be loaded the usual way. Throws as
// load_video does.
void load_video_for_export(Studio& studio, const std::filesystem::path& path,
                           const std::function<void(Studio&)>& settle, PreparedCells& cells,
                           const DecodeProgress& progress = {});

} // namespace vantelle
