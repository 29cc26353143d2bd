#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "export/batch.h"
#include "export/export.h"
#include "scripts/upload_names.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

#include <system_error>

namespace vantelle {

QString Vantelle::choose_export_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose export folder");
}

QStringList Vantelle::choose_batch_files()
{
    return QFileDialog::getOpenFileNames(this, "Choose GIFs to batch process", QString(),
                                         "GIF files (*.gif);;All files (*.*)");
}

QString Vantelle::choose_batch_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose batch export folder");
}

void Vantelle::export_assets()
{
    if (studio_.frames.empty() || !studio_.source_path) {
        show_message(MessageKind::Information, "Open a GIF or video first.");
        return;
    }
    const QString folder = choose_export_folder();
    if (folder.isEmpty())
        return;
    std::vector<std::string> written;
    try {
        written = export_to(studio_, path_from_qt(folder), export_stem(*studio_.source_path),
                            [this](int done, int total) { show_progress(done, total); });
    } catch (const std::exception& e) {
        show_message(MessageKind::Critical,
                     "Export failed:\n" +
                         qt_text(failure_text(e, "export the atlases and scripts")));
        return;
    }
    QString text = "Export complete.";
    if (const std::string notice = upload_rename_notice(written); !notice.empty())
        text += "\n" + qt_text(notice);
    show_message(MessageKind::Information, text);
}

void Vantelle::batch_process()
{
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
    // The window follows the batch: the file label tells which file of how many, and the
    // window is painted with each file's preview and estimate as it goes.
    QString place;
    BatchHooks hooks;
    hooks.on_file = [this, &place](std::size_t index, std::size_t count) {
        place = QString("   (file %1 of %2)").arg(index + 1).arg(count);
        file_label->setText(file_label->text() + place);
        repaint();
    };
    hooks.on_loaded = [this, &place] {
        _show_loaded_source();
        file_label->setText(file_label->text() + place);
        // Paints, and lets the file's estimate arrive; clicks and keys wait for the batch.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    hooks.on_progress = [this](int done, int total) { show_progress(done, total); };
    const std::vector<std::string> failures =
        vantelle::batch_process(studio_, gifs, path_from_qt(folder), hooks);
    std::error_code error;
    if (previous && std::filesystem::exists(*previous, error))
        load_source(*previous);
    show_message(failures.empty() ? MessageKind::Information : MessageKind::Warning,
                 qt_text(batch_summary(failures)));
}

// The whole window is redrawn at once, the bar and whatever a closed dialog left unpainted:
// the export runs on this thread and user input has to wait until it is done.
void Vantelle::show_progress(int done, int total)
{
    // The bar sits at the foot of the settings, often below the fold of a small window.
    if (done == 0)
        if (auto* panel = findChild<QScrollArea*>())
            panel->ensureWidgetVisible(progress);
    progress->setMaximum(total);
    progress->setValue(done);
    repaint();
}

} // namespace vantelle
