#pragma once

#include <filesystem>
#include <string>

namespace vantelle {

// The full path of a resource file (icons, logo, the ffmpeg folder). The folder is chosen once
// per run: "resources" beside the program or the installed data folder when either exists,
// otherwise the source tree's resources folder of a development build. Does not test that the
// file itself exists.
std::filesystem::path resource_path(const std::string& name);

} // namespace vantelle
