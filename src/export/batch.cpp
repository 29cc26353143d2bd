#include "export/batch.h"

#include "base/failure_text.h"
#include "base/path_text.h"
#include "export/export.h"
#include "studio/load_source.h"

#include <exception>

namespace vantelle {

std::vector<std::string> batch_process(Studio& studio,
                                       const std::vector<std::filesystem::path>& gifs,
                                       const std::filesystem::path& folder, const BatchHooks& hooks)
{
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < gifs.size(); ++i) {
        if (hooks.should_stop && hooks.should_stop())
            break;
        const std::filesystem::path& gif = gifs[i];
        if (hooks.on_file)
            hooks.on_file(i, gifs.size());
        try {
            // Every file is read as a GIF, whatever its extension.
            load_gif(studio, gif, hooks.on_decode);
            if (hooks.on_loaded)
                hooks.on_loaded();
            export_to(studio, folder, export_stem(gif), hooks.on_progress);
        } catch (const std::exception& e) {
            failures.push_back(path_to_utf8(gif.filename()) + ": " +
                               failure_text(e, "export " + path_to_utf8(gif.filename())));
        }
    }
    return failures;
}

std::string batch_summary(const std::vector<std::string>& failures)
{
    if (failures.empty())
        return "Batch export complete.";
    std::string text = "Batch finished with errors:";
    for (std::size_t i = 0; i < failures.size() && i < 10; ++i)
        text += "\n" + failures[i];
    return text;
}

} // namespace vantelle
