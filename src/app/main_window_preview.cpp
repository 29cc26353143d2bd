/*
 * Shows the preview pane's current frame and runs its playback. The frames come from one of three
 * sources, checked in this order: the in-world show's timeline, the frames that have arrived while
 * a source loads, or the studio's frames. `_preview_count` and `_preview_position` follow that
 * same order, so drawing, stepping and timing all read and write the index of whichever source is
 * on screen. Playback uses one single-shot `preview_job`. `toggle_preview` and
 * `next_preview_frame` call `schedule_preview`, which restarts that job with the delay of the
 * frame now shown.
 */
#include "app/in_world_view.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "export/export.h"
#include "imaging/image_ops.h"
#include "inworld/face_picture.h"
#include "preview/playback.h"
#include "preview/preview_canvas.h"
#include "studio/load_source.h"

#include <QTimer>

namespace vantelle {

const FrameList& Vantelle::_preview_frames() const
{
    // While a source is loading, the frames that have arrived so far are shown in place of the
    // studio's frames.
    return loading_source_ ? arrived_frames_ : studio_.frames;
}

bool Vantelle::_showing_in_world() const { return !loading_source_ && in_world_view->show(); }

int Vantelle::_preview_count() const
{
    return static_cast<int>(_showing_in_world() ? in_world_view->show()->playback.timeline.size()
                                                : _preview_frames().size());
}

// Returns a reference, so callers clamp or step the active index in place. Which index that is
// matches the source behind `_preview_count`.
int& Vantelle::_preview_position()
{
    if (_showing_in_world())
        return in_world_view->position;
    return loading_source_ ? arrived_index_ : studio_.preview_index;
}

bool Vantelle::in_world_pending() const { return in_world_view->pending(); }

void Vantelle::_request_in_world()
{
    if (!studio_.frames.empty() && studio_.source_path)
        in_world_view->request(studio_, export_stem(*studio_.source_path));
}

void Vantelle::_show_in_world_picture()
{
    const InWorldShow& show = *in_world_view->show();
    int& position = _preview_position();
    // The index is clamped before the timeline is read, because the timeline can be shorter than
    // the position left from an earlier show.
    position = clamped_preview_index(position, _preview_count());
    const TimelineEntry& entry = show.playback.timeline[static_cast<std::size_t>(position)];
    // The face is fitted to the canvas at its on-screen size, worked out from the entry's window
    // and its texture atlas.
    const Size face = window_face_size(entry.window, texture_of(show.playback, entry).atlas);
    image_draw_info = fit_preview(face, {preview_canvas->width(), preview_canvas->height()});
    // Sampled straight at the size it is drawn, as a face that size on screen samples its
    // texture; the crop box belongs to the source's frames and is not drawn over it.
    preview_photo_ = to_qimage(
        entry_picture(show.playback, entry, Size{image_draw_info.disp_w, image_draw_info.disp_h}));
    // Clears the cached frame, so the next studio draw resamples instead of reusing this in-world
    // picture.
    preview_photo_frame_.reset();
    preview_canvas->show_picture(preview_photo_, QPoint(image_draw_info.x0, image_draw_info.y0),
                                 std::nullopt);
}

void Vantelle::show_preview_frame()
{
    if (_showing_in_world()) {
        _show_in_world_picture();
        return;
    }
    const FrameList& frames = _preview_frames();
    if (frames.empty())
        return;
    int& position = _preview_position();
    position = clamped_preview_index(position, static_cast<int>(frames.size()));
    const FramePtr& frame = frames[static_cast<std::size_t>(position)];
    image_draw_info =
        fit_preview(frame->image.size(), {preview_canvas->width(), preview_canvas->height()});
    const Size drawn{image_draw_info.disp_w, image_draw_info.disp_h};
    // Lanczos resampling only runs when the frame or the drawn size has changed. Redrawing the
    // same frame on a canvas of the same size reuses `preview_photo_`.
    if (frame != preview_photo_frame_ || drawn != preview_photo_size_) {
        preview_photo_ =
            to_qimage(vantelle::resize(*frame->image.cached_pixels(), drawn.width, drawn.height,
                                       ResampleFilter::Lanczos, &preview_scratch_));
        preview_photo_frame_ = frame;
        preview_photo_size_ = drawn;
    }
    // A source still loading has no crop box yet, and the lines below describe the studio's.
    if (loading_source_) {
        preview_canvas->show_picture(preview_photo_, QPoint(image_draw_info.x0, image_draw_info.y0),
                                     std::nullopt);
        return;
    }
    preview_canvas->show_picture(preview_photo_, QPoint(image_draw_info.x0, image_draw_info.y0),
                                 draw_crop_rectangle());
    // The info label is refreshed only for studio frames, never for in-world or loading frames.
    update_info_label();
}

void Vantelle::toggle_preview()
{
    if (_preview_count() == 0)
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
    // Does nothing once playback has stopped or when there is nothing left to show, so no further
    // step is queued.
    if (!studio_.preview_running || _preview_count() == 0)
        return;
    int& position = _preview_position();
    if (_showing_in_world()) {
        position = clamped_preview_index(position, _preview_count());
        preview_job->start(playback_delay_ms(
            entry_duration_ms(*in_world_view->show(), static_cast<std::size_t>(position))));
        return;
    }
    const FrameList& frames = _preview_frames();
    position = clamped_preview_index(position, static_cast<int>(frames.size()));
    const FramePtr& frame = frames[static_cast<std::size_t>(position)];
    // Restarting the one single-shot timer replaces any step still pending. Frames arriving
    // during a load are not yet the studio's source and keep their own durations.
    const int duration_ms =
        loading_source_ ? frame->duration_ms : shown_duration_ms(studio_, *frame);
    preview_job->start(playback_delay_ms(duration_ms));
}

void Vantelle::next_preview_frame()
{
    if (!studio_.preview_running || _preview_count() == 0)
        return;
    int& position = _preview_position();
    // Advances the index, draws the new frame, then queues the next step using that frame's
    // duration.
    position = next_preview_index(position, _preview_count());
    show_preview_frame();
    schedule_preview();
}

void Vantelle::manual_next_frame() { _step_preview(next_preview_index); }

void Vantelle::manual_previous_frame() { _step_preview(previous_preview_index); }

// Stops playback before stepping, so a pending timer step cannot move the position again straight
// after a manual step.
void Vantelle::_step_preview(int (*step)(int index, int count))
{
    if (_preview_count() == 0)
        return;
    stop_preview();
    int& position = _preview_position();
    position = step(position, _preview_count());
    show_preview_frame();
}

void Vantelle::on_mousewheel_scrub(int delta)
{
    // A positive delta (wheel turned away from the user) goes back one frame. Zero or a negative
    // delta goes forward one frame.
    if (studio_.frames.empty())
        return;
    if (delta > 0)
        manual_previous_frame();
    else
        manual_next_frame();
}

void Vantelle::use_current_as_start() { _use_current_as(&ExportSettings::start_var); }

void Vantelle::use_current_as_end() { _use_current_as(&ExportSettings::end_var); }

// `setting` selects which text field of `ExportSettings` is written. It always takes the studio's
// index, clamped to the studio's frame count, whatever the preview is showing.
void Vantelle::_use_current_as(TextSetting setting)
{
    if (studio_.frames.empty())
        return;
    const int count = static_cast<int>(studio_.frames.size());
    set_setting(setting, QString::number(clamped_preview_index(studio_.preview_index, count)));
}

} // namespace vantelle
