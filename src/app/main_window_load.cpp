#include "app/loading_display.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "base/path_text.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

namespace vantelle {

QString Vantelle::choose_open_file()
{
    return QFileDialog::getOpenFileName(
        this, "Choose a GIF or video", QString(),
        "GIF/video files (*.gif *.mp4 *.mov *.avi *.webm *.mkv);;All files (*.*)");
}

void Vantelle::open_source()
{
    const QString path = choose_open_file();
    if (path.isEmpty())
        return;
    load_source(path_from_qt(path));
}

void Vantelle::load_source(const std::filesystem::path& path)
{
    try {
        LoadingDisplay loading(*this, *progress, *file_label, qt_path(path.filename()));
        const TaskToken task(
            [&loading](const TaskStep& step) { loading.show(step.done, step.total); });
        load_any_source(studio_, path, task);
    } catch (const std::exception& e) {
        // The core has already dropped the old frames; the controls keep showing the old
        // source until a load succeeds. Playback stopped when decoding began.
        if (!studio_.preview_running)
            stop_preview();
        show_message(MessageKind::Critical,
                     "Could not load file:\n" +
                         qt_text(failure_text(e, "load " + path_to_utf8(path.filename()))));
        return;
    }
    add_recent_file(path);
    _show_loaded_source();
}

// The core has loaded a source and reset what depends on it; bring every control that shows
// the studio up to date.
void Vantelle::_show_loaded_source()
{
    stop_preview();
    QStringList indices;
    for (std::size_t i = 0; i < studio_.frames.size(); ++i)
        indices << QString::number(i);
    for (QComboBox* box : {start_combo, end_combo}) {
        box->clear();
        box->addItems(indices);
    }
    sync_controls();
    // The load wrote these settings; each write schedules a refresh of its own.
    for (const TextSetting setting : SETTINGS_WRITTEN_BY_LOAD)
        _setting_written(setting);
    file_label->setText(qt_path(studio_.source_path->filename()));
    show_preview_frame();
    refresh_outputs();
}

} // namespace vantelle
