#include "app/command_lock.h"
#include "app/loading_display.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "export/batch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>

#include <optional>
#include <system_error>

namespace vantelle {

QStringList Vantelle::choose_batch_files()
{
    return QFileDialog::getOpenFileNames(this, "Choose GIFs to batch process", QString(),
                                         "GIF files (*.gif);;All files (*.*)");
}

QString Vantelle::choose_batch_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose batch export folder");
}

void Vantelle::batch_process()
{
    if (batch_running_)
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
    const std::optional<std::filesystem::path> previous = studio_.source_path;

    // A long batch keeps the window alive: it repaints, scrolls and can be asked to close,
    // while the commands that would change what is being written wait for the batch to end.
    std::vector<std::string> failures;
    {
        batch_running_ = true;
        stop_batch_requested_ = false;
        CommandLock lock(*this);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        const auto done = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            batch_running_ = false;
        });
        QString place;
        std::optional<LoadingDisplay> loading;
        // Closing the window sets the flag the token reads: the batch ends after the file at hand.
        const TaskToken task(
            [&](const TaskStep& step) {
                switch (step.kind) {
                case TaskStepKind::FilesStarted: {
                    loading.reset();
                    place = QString("   (file %1 of %2)").arg(step.done + 1).arg(step.total);
                    const QString name =
                        qt_path(gifs[static_cast<std::size_t>(step.done)].filename()) + place;
                    file_label->setText(name);
                    loading.emplace(*this, *progress, *file_label, name);
                    break;
                }
                case TaskStepKind::FramesDecoded:
                    // The studio is half replaced while a file decodes: paint only, no input.
                    loading->show(step.done, step.total);
                    break;
                case TaskStepKind::AtlasesWritten:
                    show_progress(step.done, step.total);
                    QCoreApplication::processEvents();
                    break;
                }
            },
            &stop_batch_requested_);
        const auto on_loaded = [&] {
            loading.reset();
            _show_loaded_source();
            file_label->setText(file_label->text() + place);
            QCoreApplication::processEvents();
        };
        failures =
            vantelle::batch_process(studio_, gifs, path_from_qt(folder), task, on_loaded).failures;
    }
    if (stop_batch_requested_) {
        // The window was asked to close: what was written stays, nothing more is done.
        close();
        return;
    }
    std::error_code error;
    if (previous && std::filesystem::exists(*previous, error))
        load_source(*previous);
    show_message(failures.empty() ? MessageKind::Information : MessageKind::Warning,
                 qt_text(batch_summary(failures)));
}

void Vantelle::closeEvent(QCloseEvent* event)
{
    if (batch_running_) {
        // The batch is inside this window's calls: it ends after the file at hand, then closes.
        if (!stop_batch_requested_)
            file_label->setText(file_label->text() + "   (stopping after this file)");
        stop_batch_requested_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace vantelle
