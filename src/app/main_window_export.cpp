#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/stopped_export_text.h"
#include "base/failure_text.h"
#include "export/export.h"
#include "export/leftovers.h"
#include "scripts/placement_guidance.h"

#include <QFileDialog>
#include <QLabel>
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
    if (work_.running())
        return;
    if (studio_.frames.empty() || !studio_.source_path) {
        show_message(MessageKind::Information, "Open a GIF or video first.");
        return;
    }
    const QString folder = choose_export_folder();
    if (folder.isEmpty())
        return;
    const std::filesystem::path target = path_from_qt(folder);
    const std::string stem = export_stem(*studio_.source_path);
    // The worker reads a copy of the studio taken now, which nothing changes while it runs;
    // the copy shares the frames and what is remembered about them.
    auto snapshot = std::make_shared<const Studio>(studio_);
    auto written = std::make_shared<std::vector<std::string>>();
    _start_work(
        "The export", "Exporting",
        [snapshot, written, target, stem](const TaskToken& task) {
            *written = export_to(*snapshot, target, stem, task);
        },
        [this](const TaskStep& step) {
            return [this, step] {
                show_progress(step.done, step.total);
                _set_work_text(
                    QString("Exporting: %1 of %2 atlases written").arg(step.done).arg(step.total));
                emit work_step_shown(static_cast<int>(step.kind), step.done, step.total);
            };
        },
        [this, written, target, stem, snapshot](std::exception_ptr failure) {
            _end_export(failure, *written, target, stem, snapshot->settings);
        });
}

void Vantelle::_end_export(std::exception_ptr failure, const std::vector<std::string>& written,
                           const std::filesystem::path& target, const std::string& stem,
                           const ExportSettings& settings)
{
    _set_work_text(QString());
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Cancelled& stopped) {
        const QString text = stopped_export_text(stopped.written());
        _set_work_text("Export stopped.");
        show_message(MessageKind::Information, text);
        return;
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
    // Where the scripts go in-world, since putting them all in one prim is the usual mistake;
    // each line a paragraph of its own, as the box wraps them.
    for (const std::string& line : placement_guidance(settings, written))
        text += "\n\n" + qt_text(line);
    show_message(MessageKind::Information, text);
}

void Vantelle::show_progress(int done, int total)
{
    // The bar sits at the foot of the settings, often below the fold of a small window.
    if (done == 0)
        if (auto* panel = findChild<QScrollArea*>())
            panel->ensureWidgetVisible(progress);
    progress->setMaximum(total);
    progress->setValue(done);
}

} // namespace vantelle
