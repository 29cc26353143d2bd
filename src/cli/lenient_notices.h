#pragma once

#include "base/export_settings.h"
#include "cli/cli_settings.h"

#include <string>
#include <vector>

namespace vantelle {

// One line for every given setting flag whose text the window's lenient readers replace
// ("--fps abc is not a number; using 10", "--max-frames 0 is too low; using 1"), in the order
// of the flags. The value named is what the reader the export uses gives for `settings`, the
// settings after the flags were applied; a flag read as written gets no line.
std::vector<std::string> lenient_notices(const SettingFlags& flags, const ExportSettings& settings);

} // namespace vantelle
