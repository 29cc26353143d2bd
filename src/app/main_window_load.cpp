#include "app/main_window.h"
#include "app/preview_canvas.h"
#include "imaging/image_ops.h"
#include "studio/load_source.h"
#include "base/path_text.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

#include <algorithm>

namespace vantelle {

namespace {

QString qt_path(const std::filesystem::path& path)
{
    return QString::fromStdString(path_to_utf8(path));
}

QImage to_qimage(const Image& image)
{
    QImage picture(image.width(), image.height(), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.row(y), std::size_t(image.width()) * 4, picture.scanLine(y));
    return picture;
}

} // namespace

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
    load_source(path_from_utf8(path.toStdString()));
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
    after_load_source();
}

// The core has reset the studio; bring every control that shows it up to date. The variable
// writes announce themselves, so they schedule refreshes of their own as well.
void Vantelle::after_load_source()
{
    QStringList indices;
    for (std::size_t i = 0; i < studio_.frames.size(); ++i)
        indices << QString::number(i);
    for (QComboBox* box : {start_combo, end_combo}) {
        box->clear();
        box->addItems(indices);
    }
    variables_->start_var.set(variables_->start_var.get());
    variables_->end_var.set(variables_->end_var.get());
    file_label->setText(qt_path(studio_.source_path->filename()));
    variables_->fps_var.set(variables_->fps_var.get());
    show_preview_frame();
    refresh_outputs();
}

// The frame under the preview position, scaled so its limiting side fills 94 % of the canvas
// (small frames grow), centred.
void Vantelle::show_preview_frame()
{
    if (studio_.frames.empty())
        return;
    const int index = std::clamp(studio_.preview_index, 0, int(studio_.frames.size()) - 1);
    const Image& frame = studio_.frames[std::size_t(index)]->image;
    const int canvas_w = std::max(200, preview_canvas->width());
    const int canvas_h = std::max(200, preview_canvas->height());
    const double scale =
        std::min(double(canvas_w) / frame.width(), double(canvas_h) / frame.height()) * 0.94;
    const int shown_w = std::max(1, int(frame.width() * scale));
    const int shown_h = std::max(1, int(frame.height() * scale));
    const Image shown = vantelle::resize(frame, shown_w, shown_h, ResampleFilter::Lanczos);
    preview_canvas->show_picture(to_qimage(shown),
                                 QPoint((canvas_w - shown_w) / 2, (canvas_h - shown_h) / 2));
    update_info_label();
}

} // namespace vantelle
