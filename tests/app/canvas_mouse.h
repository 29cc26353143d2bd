/*
 * Turns image pixel coordinates into canvas points and sends synthetic left-button mouse events
 * straight to the window's preview canvas. at() reads the window's image_draw_info on each call,
 * so its points follow the frame's current fit; send() delivers each event synchronously, so the
 * canvas has handled it by the time the call returns.
 */
#pragma once

#include "app/main_window.h"
#include "preview/preview_canvas.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace vantelle {

// Mouse events on the preview canvas at the centre of an image pixel of the frame on screen.
class CanvasMouse {
public:
    explicit CanvasMouse(const Vantelle& window) : window_(window) {}

    // Adds half a pixel before scaling so the point lands on the pixel's centre. For example, with
    // x0 = 10 and scale 2, pixel 3 maps to 10 + 3.5 × 2 = 17.
    QPoint at(int ix, int iy) const
    {
        const ImageDrawInfo& d = window_.image_draw_info;
        return QPoint(static_cast<int>(d.x0 + (ix + 0.5) * d.scale),
                      static_cast<int>(d.y0 + (iy + 0.5) * d.scale));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget* canvas = window_.preview_canvas;
        QMouseEvent event(type, QPointF(p), canvas->mapToGlobal(QPointF(p)), button, held,
                          modifiers);
        QCoreApplication::sendEvent(canvas, &event);
    }
    void press(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    // A drag names no changing button but lists the left one as held, as a move during a press
    // does.
    void drag(QPoint p) const { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // A release names the left button as the one changing and lists nothing as held.
    void release(QPoint p) const { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, {}); }
    void hover(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        send(QEvent::MouseMove, p, Qt::NoButton, {}, modifiers);
    }

private:
    // Held by reference, so the window must outlive this helper.
    const Vantelle& window_;
};

} // namespace vantelle
