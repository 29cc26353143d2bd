#pragma once

#include "atlas/made_ahead.h"
#include "base/task_token.h"
#include "studio/studio.h"

#include <filesystem>
#include <functional>

namespace vantelle {

// Loads the source at `path` into `studio` for one export without holding its pictures: the
// cell each frame will take is made into `made` while its picture is at hand, and each atlas is
// placed and encoded as its cells arrive. Which cells the export will want is worked out when
// the first picture arrives, on a copy of the studio loaded with as many opaque frames as the
// source says it holds and then passed to `settle`, which applies the settings the export will
// be made with. The frames keep no pictures, so an export that asks for a cell that was not made
// (the source's count was off) throws PictureNotHeld, and the source must be loaded the usual
// way. Returns false as soon as the cells cannot be made ahead, and the source must be loaded
// the usual way: an image sequence, a frame with transparent pixels (trimming needs every
// frame's pixels), a source that does not tell its length, settings that read pixels (duplicate
// removal), or more atlases than memory should hold at once. Otherwise throws as load_any_source
// does.
bool load_for_export(Studio& studio, const std::filesystem::path& path,
                     const std::function<void(Studio&)>& settle, MadeAhead& made,
                     const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
