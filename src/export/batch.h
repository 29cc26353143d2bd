#pragma once

#include "sources/decode_progress.h"
#include "studio/studio.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantelle {

struct BatchHooks {
    // Before each file is loaded: its place in the batch, from 0, and the number of files.
    std::function<void(std::size_t index, std::size_t count)> on_file;
    // After each file's load succeeded (the window refreshes its controls here).
    std::function<void()> on_loaded;
    // Forwarded to export_to for each file.
    std::function<void(int done, int total)> on_progress;
    // Forwarded to the load of each file.
    DecodeProgress on_decode;
    // Asked before each file: true ends the batch there, with the files done so far written.
    std::function<bool()> should_stop;
};

// Loads each file as a GIF and exports it into `folder` with the studio's settings, in order,
// until `should_stop` says otherwise.
// Returns one "«file name»: «message»" line per failed file; never throws for a file's failure.
// Leaves the last file's state in `studio`; reloading the previous source is the caller's step.
std::vector<std::string> batch_process(Studio& studio,
                                       const std::vector<std::filesystem::path>& gifs,
                                       const std::filesystem::path& folder,
                                       const BatchHooks& hooks = {});

// The summary box text: "Batch export complete." or "Batch finished with errors:" followed by
// the first ten failure lines, one per line.
std::string batch_summary(const std::vector<std::string>& failures);

} // namespace vantelle
