#pragma once

#include "cli/cli_settings.h"

#include <filesystem>
#include <vector>

namespace vantelle {

// Each command returns the process exit code: 0 success, 1 failure (message on stderr),
// 2 a usage error. An input "-" is read from standard input.
int run_estimate(const std::filesystem::path& input, const SettingFlags& flags, bool json);
// `json` prints one JSON object of what was written instead of the file names. With `clean`,
// atlases of the same stem that an earlier export left and this one did not write are removed
// once every file of this export is written.
int run_convert(const std::filesystem::path& input, const std::filesystem::path& folder,
                const SettingFlags& flags, bool quiet, bool json, bool clean);
int run_batch(const std::vector<std::filesystem::path>& gifs, const std::filesystem::path& folder,
              const SettingFlags& flags, bool quiet);
int run_extract(const std::filesystem::path& input, const std::filesystem::path& folder);

} // namespace vantelle
