#pragma once

#include <filesystem>

namespace vantelle {

// The user's home folder, or an empty path when the system names none.
std::filesystem::path home_folder();

} // namespace vantelle
