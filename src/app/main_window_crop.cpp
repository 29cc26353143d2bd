#include "app/main_window.h"
#include "preview/playback.h"
#include "preview/preview_canvas.h"
#include "studio/studio_operations.h"

#include <QMenu>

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

void Vantelle::on_crop_mouse_down(QPoint position, Qt::KeyboardModifiers modifiers)
{
    // The in-world picture is a face, not a frame: there is no box on it to drag.
    if (studio_.frames.empty() || _showing_in_world())
        return;
    const ImagePoint at = canvas_to_image_xy(position);
    // Shift starts over wherever the press is, also on a box whose edges leave no room.
    drag_ = modifiers & Qt::ShiftModifier
                ? begin_new_crop_drag(at.x, at.y, studio_.crop_box, first_frame_size())
                : begin_crop_drag(at.x, at.y, studio_.crop_box, first_frame_size());
    // The box at the press is what an undo of this drag goes back to.
    crop_before_drag_ = studio_.crop_box;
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
    // A release that ends no drag (nothing was loaded at its press) only validates.
    if (drag_)
        commit_crop_box(studio_, crop_before_drag_);
    else
        validate_crop_box(studio_);
    drag_.reset();
    _show_crop_box();
}

void Vantelle::set_crop_box(const CropBox& box)
{
    if (studio_.frames.empty())
        return;
    change_crop_box(studio_, box);
    _show_crop_box();
}

void Vantelle::reset_crop()
{
    if (studio_.frames.empty())
        return;
    reset_crop_box(studio_);
    _show_crop_box();
}

void Vantelle::undo_crop()
{
    if (!drag_ && undo_crop_change(studio_))
        _show_crop_box();
}

void Vantelle::redo_crop()
{
    if (!drag_ && redo_crop_change(studio_))
        _show_crop_box();
}

void Vantelle::_show_crop_box()
{
    show_preview_frame();
    refresh_outputs();
}

void Vantelle::_build_crop_menu()
{
    crop_menu = new QMenu(preview_canvas);
    QAction* reset = crop_menu->addAction("Reset crop", this, [this] { reset_crop(); });
    QAction* undo =
        crop_menu->addAction("Undo crop change   Ctrl+Z", this, [this] { undo_crop(); });
    QAction* redo =
        crop_menu->addAction("Redo crop change   Ctrl+Shift+Z", this, [this] { redo_crop(); });
    connect(crop_menu, &QMenu::aboutToShow, this, [this, reset, undo, redo] {
        const Size frame = first_frame_size();
        reset->setEnabled(!studio_.frames.empty() &&
                          studio_.crop_box != CropBox{0, 0, frame.width, frame.height});
        undo->setEnabled(studio_.crop_history.can_undo());
        redo->setEnabled(studio_.crop_history.can_redo());
    });
    preview_canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(preview_canvas, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // Not in the middle of a drag: the release would end up in the menu.
        if (!drag_)
            crop_menu->popup(preview_canvas->mapToGlobal(at));
    });
}

Qt::CursorShape Vantelle::crop_cursor_at(QPoint position, Qt::KeyboardModifiers modifiers) const
{
    if (_showing_in_world())
        return Qt::ArrowCursor;
    if (studio_.frames.empty() || modifiers & Qt::ShiftModifier)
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
