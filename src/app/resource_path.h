#pragma once

#include <filesystem>
#include <string>

namespace vantelle {

// The full path of a resource file (icons, logo, the ffmpeg folder). The folder is chosen once
// per run by choose_resource_folder for the running program. Does not test that the file itself
// exists.
std::filesystem::path resource_path(const std::string& name);

// The resource folder of a program that lives in program_folder: "resources" beside it (a copied
// folder on Windows), else the data folder an install puts next to its bin folder (for example
// /usr/bin and /usr/share/vantelle/resources), else development_folder, the source tree's
// resources of a build that was never installed.
std::filesystem::path choose_resource_folder(const std::filesystem::path& program_folder,
                                             const std::filesystem::path& development_folder);

} // namespace vantelle
