#include "export/batch.h"

#include "base/failure_text.h"
#include "base/path_text.h"
#include "export/export.h"
#include "studio/load_source.h"

#include <exception>

namespace vantelle {

BatchResult batch_process(Studio& studio, const std::vector<std::filesystem::path>& gifs,
                          const std::filesystem::path& folder, const TaskToken& task,
                          const std::function<void()>& on_loaded)
{
    BatchResult result;
    // Each file hears the batch's listener but not its stop: a file is finished once begun.
    const TaskToken file_task(task.listener());
    const int count = static_cast<int>(gifs.size());
    for (const std::filesystem::path& gif : gifs) {
        if (task.stop_requested()) {
            result.stopped = true;
            break;
        }
        task.report(TaskStepKind::FilesStarted, static_cast<int>(result.files_done), count);
        try {
            // Every file is read as an animation (a GIF unless it is a WebP or a PNG), whatever
            // its extension.
            load_animation(studio, gif, file_task);
            if (on_loaded)
                on_loaded();
            export_to(studio, folder, export_stem(gif), file_task);
        } catch (const std::exception& e) {
            result.failures.push_back(path_to_utf8(gif.filename()) + ": " +
                                      failure_text(e, "export " + path_to_utf8(gif.filename())));
        }
        ++result.files_done;
    }
    return result;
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
