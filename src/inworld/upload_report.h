#pragma once

#include "imaging/image.h"
#include "inworld/upload.h"

#include <string>
#include <vector>

namespace vantelle {

// The largest side textures of atlases of the sizes `atlases` upload at: 2048 when an atlas is
// larger than 1024 (the creator chose the 2048 atlas size, so pays for 2048 uploads), 1024
// otherwise.
int upload_side_for(const std::vector<Size>& atlases);

// What uploading atlases of the sizes `atlases` (one per texture, in export order) will do, one
// short line each, for the creator to read before paying for the uploads: each distinct size the
// upload squeezes, with the share of rows or columns it loses (and, for rows, the setting that
// prevents it unless `power_of_two_height` is on already) or stretches; how many textures there
// are to upload; and, for a texture wider or higher than 1024, that some viewers show it smaller.
std::vector<std::string> upload_report(const std::vector<Size>& atlases,
                                       int max_side = DEFAULT_UPLOAD_SIDE,
                                       bool power_of_two_height = false);

} // namespace vantelle
