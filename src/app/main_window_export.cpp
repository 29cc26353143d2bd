#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "export/export.h"
#include "export/leftovers.h"

#include <QFileDialog>
#include <QProgressBar>
#include <QScrollArea>

namespace vantelle {
namespace {

constexpr const char* LEFTOVERS_HOW_TO_CLEAN =
    "Delete them if the scripts no longer need them, or export with vantelle-cli convert "
    "--clean, which removes them.";

} // namespace

QString Vantelle::choose_export_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose export folder");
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
    const std::filesystem::path target = path_from_qt(folder);
    const std::string stem = export_stem(*studio_.source_path);
    std::vector<std::string> written;
    try {
        const TaskToken task(
            [this](const TaskStep& step) { show_progress(step.done, step.total); });
        written = export_to(studio_, target, stem, task);
    } catch (const std::exception& e) {
        show_message(MessageKind::Critical,
                     "Export failed:\n" +
                         qt_text(failure_text(e, "export the atlases and scripts")));
        return;
    }
    QString text = "Export complete.";
    if (const std::string notes = export_notes(written); !notes.empty())
        text += "\n" + qt_text(notes);
    // The window removes nothing it did not write; the user decides about these.
    if (const std::string leftovers =
            leftovers_notice(stem, leftover_atlases(target, stem, written));
        !leftovers.empty())
        text += "\n" + qt_text(leftovers) + "\n" + qt_text(LEFTOVERS_HOW_TO_CLEAN);
    show_message(MessageKind::Information, text);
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
