#pragma once

#include "base/task_token.h"
#include "studio/studio.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantelle {

// What a batch did: one "«file name»: «message»" line per failed file, how many files it went
// through (written or failed), and whether it was stopped before the last.
struct BatchResult {
    std::vector<std::string> failures;
    std::size_t files_done = 0;
    bool stopped = false;
};

// Loads each source (a GIF, video or image file, or a folder of images) as load_any_source does
// and exports it into `folder` with the studio's settings, in order. `task` hears "file k of n"
// before each file, then that file's frames and atlases; stopping it ends the batch after the file
// at hand, which is finished whole. `on_loaded` runs after each file's load succeeded (the window
// refreshes its controls there). Never throws for a file's failure. Leaves the last file's state in
// `studio`; reloading the previous source is the caller's step.
BatchResult batch_process(Studio& studio, const std::vector<std::filesystem::path>& sources,
                          const std::filesystem::path& folder,
                          const TaskToken& task = TaskToken::unattended(),
                          const std::function<void()>& on_loaded = {});

// The summary box text: "Batch export complete." or "Batch finished with errors:" followed by
// the first ten failure lines, one per line.
std::string batch_summary(const std::vector<std::string>& failures);

} // namespace vantelle
