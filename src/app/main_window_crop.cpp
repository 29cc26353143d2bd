#include "app/main_window.h"
#include "preview/playback.h"
#include "studio/studio_operations.h"

namespace vantelle {

Size Vantelle::first_frame_size() const
{
    return studio_.frames.empty() ? Size{} : studio_.frames.front()->image.size();
}

ImagePoint Vantelle::canvas_to_image_xy(QPoint position) const
{
    if (studio_.frames.empty())
        return {};
    // A failed load may have left the index past a shorter list.
    const int index =
        clamped_preview_index(studio_.preview_index, static_cast<int>(studio_.frames.size()));
    const Size frame = studio_.frames[static_cast<std::size_t>(index)]->image.size();
    return vantelle::canvas_to_image_xy(position.x(), position.y(), image_draw_info, frame);
}

std::optional<QRectF> Vantelle::draw_crop_rectangle() const
{
    if (!studio_.crop_box)
        return std::nullopt;
    const ImageDrawInfo& d = image_draw_info;
    const CropBox& b = *studio_.crop_box;
    return QRectF(QPointF(d.x0 + b.left * d.scale, d.y0 + b.top * d.scale),
                  QPointF(d.x0 + b.right * d.scale, d.y0 + b.bottom * d.scale));
}

void Vantelle::on_crop_mouse_down(QPoint position)
{
    if (studio_.frames.empty())
        return;
    const ImagePoint at = canvas_to_image_xy(position);
    drag_ = begin_crop_drag(at.x, at.y, studio_.crop_box, first_frame_size());
    // A new box is not drawn until the pointer moves or the button is released.
    studio_.crop_box = crop_box_after_press(*drag_, studio_.crop_box);
}

void Vantelle::on_crop_mouse_drag(QPoint position)
{
    if (studio_.frames.empty() || !drag_)
        return;
    const ImagePoint at = canvas_to_image_xy(position);
    studio_.crop_box = drag_crop_box(*drag_, at.x, at.y, first_frame_size());
    show_preview_frame();
    refresh_outputs();
}

void Vantelle::on_crop_mouse_up(QPoint)
{
    drag_.reset();
    validate_crop_box(studio_);
    show_preview_frame();
    refresh_outputs();
}

void Vantelle::set_crop_box(const CropBox& box)
{
    if (studio_.frames.empty())
        return;
    studio_.crop_box = box;
    on_crop_mouse_up({});
}

Qt::CursorShape Vantelle::crop_cursor_at(QPoint position) const
{
    if (studio_.frames.empty())
        return Qt::CrossCursor;
    const ImagePoint at = canvas_to_image_xy(position);
    const CropDrag drag = begin_crop_drag(at.x, at.y, studio_.crop_box, first_frame_size());
    switch (drag.mode) {
    case DragMode::Move: return Qt::SizeAllCursor;
    case DragMode::New: return Qt::CrossCursor;
    case DragMode::Resize: break;
    }
    const CropEdge edge = resized_edge(drag);
    return edge == CropEdge::Left || edge == CropEdge::Right ? Qt::SizeHorCursor
                                                             : Qt::SizeVerCursor;
}

} // namespace vantelle
