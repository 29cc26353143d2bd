#pragma once

#include "cli/cli_settings.h"

#include <filesystem>
#include <vector>

namespace vantelle {

// Each command returns the process exit code: 0 success, 1 failure (message on stderr),
// 2 a usage error. An input "-" is read from standard input. Several inputs of estimate and
// convert are the files of one image sequence, in the order given.
int run_estimate(const std::vector<std::filesystem::path>& inputs, const SettingFlags& flags,
                 bool json);
// `json` prints one JSON object of what was written instead of the file names. With `clean`,
// atlases of the same stem that an earlier export left and this one did not write are removed
// once every file of this export is written.
int run_convert(const std::vector<std::filesystem::path>& inputs,
                const std::filesystem::path& folder, const SettingFlags& flags, bool quiet,
                bool json, bool clean);
int run_batch(const std::vector<std::filesystem::path>& sources,
              const std::filesystem::path& folder, const SettingFlags& flags, bool quiet);
int run_extract(const std::filesystem::path& input, const std::filesystem::path& folder);

} // namespace vantelle
