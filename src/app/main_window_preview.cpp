#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "imaging/image_ops.h"
#include "preview/playback.h"
#include "preview/preview_canvas.h"

#include <QTimer>

namespace vantelle {

void Vantelle::show_preview_frame()
{
    if (studio_.frames.empty())
        return;
    const int count = static_cast<int>(studio_.frames.size());
    studio_.preview_index = clamped_preview_index(studio_.preview_index, count);
    const FramePtr& frame = studio_.frames[static_cast<std::size_t>(studio_.preview_index)];
    image_draw_info =
        fit_preview(frame->image.size(), {preview_canvas->width(), preview_canvas->height()});
    const Size drawn{image_draw_info.disp_w, image_draw_info.disp_h};
    if (frame != preview_photo_frame_ || drawn != preview_photo_size_) {
        preview_photo_ = to_qimage(vantelle::resize(*frame->image.cached_pixels(), drawn.width,
                                                    drawn.height, ResampleFilter::Lanczos));
        preview_photo_frame_ = frame;
        preview_photo_size_ = drawn;
    }
    preview_canvas->show_picture(preview_photo_, QPoint(image_draw_info.x0, image_draw_info.y0),
                                 draw_crop_rectangle());
    update_info_label();
}

void Vantelle::toggle_preview()
{
    if (studio_.frames.empty())
        return;
    if (studio_.preview_running) {
        stop_preview();
        return;
    }
    studio_.preview_running = true;
    schedule_preview();
}

void Vantelle::stop_preview()
{
    studio_.preview_running = false;
    preview_job->stop();
}

void Vantelle::schedule_preview()
{
    if (!studio_.preview_running || studio_.frames.empty())
        return;
    const int count = static_cast<int>(studio_.frames.size());
    studio_.preview_index = clamped_preview_index(studio_.preview_index, count);
    const FramePtr& frame = studio_.frames[static_cast<std::size_t>(studio_.preview_index)];
    // Restarting the one single-shot timer replaces any step still pending.
    preview_job->start(playback_delay_ms(frame->duration_ms));
}

void Vantelle::next_preview_frame()
{
    if (!studio_.preview_running || studio_.frames.empty())
        return;
    studio_.preview_index =
        next_preview_index(studio_.preview_index, static_cast<int>(studio_.frames.size()));
    show_preview_frame();
    schedule_preview();
}

void Vantelle::manual_next_frame() { _step_preview(next_preview_index); }

void Vantelle::manual_previous_frame() { _step_preview(previous_preview_index); }

void Vantelle::_step_preview(int (*step)(int index, int count))
{
    if (studio_.frames.empty())
        return;
    stop_preview();
    studio_.preview_index = step(studio_.preview_index, static_cast<int>(studio_.frames.size()));
    show_preview_frame();
}

void Vantelle::on_mousewheel_scrub(int delta)
{
    if (studio_.frames.empty())
        return;
    if (delta > 0)
        manual_previous_frame();
    else
        manual_next_frame();
}

void Vantelle::use_current_as_start() { _use_current_as(&ExportSettings::start_var); }

void Vantelle::use_current_as_end() { _use_current_as(&ExportSettings::end_var); }

void Vantelle::_use_current_as(TextSetting setting)
{
    if (studio_.frames.empty())
        return;
    const int count = static_cast<int>(studio_.frames.size());
    set_setting(setting, QString::number(clamped_preview_index(studio_.preview_index, count)));
}

} // namespace vantelle
