#pragma once

#include "atlas/estimate.h"
#include "studio/studio.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// `value` on one line with a blank after every comma and colon, the layout scripts reading
// `estimate --json` have always seen. Bytes that are not UTF-8 become U+FFFD.
std::string one_line_json(const nlohmann::ordered_json& value);

// What `estimate --json` prints for the loaded studio: the status texts and settings it has
// always printed, first and unchanged, then the figures behind them, the atlases an export would
// write, the warnings as codes with their texts, the placement guidance (null while the
// settings are invalid) and what uploading the atlases will do (null when the export is
// refused). `notices` are the lenient readers' lines.
nlohmann::ordered_json estimate_json(const Studio& studio, const EstimateTexts& texts,
                                     const std::vector<std::string>& notices);

// What `convert --json` prints after an export of the studio that wrote `written` (the atlases
// first, as export_to returns them): the folder, every file, each atlas with its grid, sizes,
// frames and their durations, the scripts and the placement guidance.
nlohmann::ordered_json export_json(const Studio& studio, const std::filesystem::path& folder,
                                   const std::vector<std::string>& written);

} // namespace vantelle
