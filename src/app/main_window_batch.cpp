#include "app/loading_display.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "export/batch.h"
#include "studio/load_source.h"

#include <QFileDialog>
#include <QLabel>

#include <optional>
#include <system_error>

namespace vantelle {

QStringList Vantelle::choose_batch_files()
{
    // Each file is a source of its own kind; an image file makes a one-frame export.
    return QFileDialog::getOpenFileNames(
        this, "Choose GIFs, WebPs, PNGs, videos or images to batch process", QString(),
        "Animations, videos and images (*.gif *.webp *.png *.apng *.mp4 *.mov *.avi *.webm *.mkv "
        "*.jpg *.jpeg *.bmp *.tif *.tiff *.tga);;All files (*.*)");
}

QString Vantelle::choose_batch_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose batch export folder");
}

void Vantelle::batch_process()
{
    if (work_.running())
        return;
    const QStringList chosen = choose_batch_files();
    if (chosen.isEmpty())
        return;
    const QString folder = choose_batch_folder();
    if (folder.isEmpty())
        return;
    std::vector<std::filesystem::path> gifs;
    for (const QString& file : chosen)
        gifs.push_back(path_from_qt(file));
    // What loads the current source again, a sequence chosen file by file included.
    const std::vector<std::filesystem::path> previous = source_paths(studio_);

    // The batch loads and exports in a studio of its own, starting from the window's settings;
    // after each load the window gets a copy of it to show (frames shared, not copied).
    auto batch_studio = std::make_shared<Studio>(studio_);
    auto result = std::make_shared<BatchResult>();
    const auto count = static_cast<int>(gifs.size());
    batch_running_ = true;
    _start_work(
        "The batch", QString("Batch: file 1 of %1").arg(count),
        [this, batch_studio, result, gifs, target = path_from_qt(folder)](const TaskToken& task) {
            *result = vantelle::batch_process(*batch_studio, gifs, target, task, [&] {
                work_.post([this, shown = std::make_shared<const Studio>(*batch_studio)] {
                    loading_.reset(); // the file label says "«name»   (file k of n)" again
                    const QString place = file_label->text();
                    studio_ = *shown;
                    _show_loaded_source();
                    file_label->setText(file_label->text() + place.mid(place.indexOf("   (")));
                });
            });
        },
        [this, names = std::make_shared<const std::vector<std::filesystem::path>>(gifs),
         count](const TaskStep& step) {
            return [this, step, names, count] {
                switch (step.kind) {
                case TaskStepKind::FilesStarted: {
                    loading_.reset();
                    const QString name =
                        qt_path((*names)[static_cast<std::size_t>(step.done)].filename());
                    const QString place =
                        QString("   (file %1 of %2)").arg(step.done + 1).arg(count);
                    file_label->setText(name + place);
                    loading_ =
                        std::make_unique<LoadingDisplay>(*progress, *file_label, name + place);
                    _set_work_text(QString("Batch: file %1 of %2").arg(step.done + 1).arg(count));
                    break;
                }
                case TaskStepKind::FramesDecoded:
                    if (loading_)
                        loading_->show(step.done, step.total);
                    break;
                case TaskStepKind::AtlasesWritten: show_progress(step.done, step.total); break;
                }
                emit work_step_shown(static_cast<int>(step.kind), step.done, step.total);
            };
        },
        [this, batch_studio, result, previous, count](std::exception_ptr failure) {
            batch_running_ = false;
            loading_.reset();
            _set_work_text(QString());
            // The batch never throws for a file; what is left (memory running out between
            // files) ends it with a failure box.
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                show_message(MessageKind::Critical,
                             "Batch failed:\n" + qt_text(failure_text(e, "run the batch")));
                return;
            }
            // The window ends with the last file's state, as the batch left it, until the
            // previous source is back.
            studio_ = *batch_studio;
            QString summary = qt_text(batch_summary(result->failures));
            if (result->stopped)
                summary = QString("Batch stopped after %1 of %2 files.")
                              .arg(result->files_done)
                              .arg(count) +
                          (result->failures.empty() ? QString() : "\n" + summary.section('\n', 1));
            const MessageKind kind =
                result->failures.empty() ? MessageKind::Information : MessageKind::Warning;
            const auto tell = [this, kind, summary] { show_message(kind, summary); };
            std::error_code error;
            if (!previous.empty() && std::filesystem::exists(previous.front(), error))
                _load_source_then(previous, tell);
            else
                tell();
        });
}

} // namespace vantelle
