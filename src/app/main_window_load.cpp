#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "imaging/image_ops.h"
#include "preview/preview_canvas.h"
#include "preview/preview_fit.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

#include <algorithm>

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
        load_any_source(studio_, path);
    } catch (const std::exception& e) {
        // The core has already dropped the old frames; the controls keep showing the old
        // source until a load succeeds.
        show_message(MessageKind::Critical, "Could not load file:\n" + QString::fromUtf8(e.what()));
        return;
    }
    _show_loaded_source();
}

// The core has loaded a source and reset what depends on it; bring every control that shows
// the studio up to date.
void Vantelle::_show_loaded_source()
{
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

void Vantelle::show_preview_frame()
{
    if (studio_.frames.empty())
        return;
    const int index = std::clamp(studio_.preview_index, 0, int(studio_.frames.size()) - 1);
    const Image& frame = studio_.frames[std::size_t(index)]->image;
    const ImageDrawInfo fit =
        fit_preview(frame.size(), {preview_canvas->width(), preview_canvas->height()});
    const Image shown = vantelle::resize(frame, fit.disp_w, fit.disp_h, ResampleFilter::Lanczos);
    preview_canvas->show_picture(to_qimage(shown), QPoint(fit.x0, fit.y0));
    update_info_label();
}

} // namespace vantelle
