#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vantelle {

// The dark square under the toolbar that shows the current frame and the crop box over it, and
// reports the mouse to the window, which owns what the gestures mean.
class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    // Shows `picture` with its top-left corner at `origin`, and the crop box outline in canvas
    // coordinates when there is one.
    void show_picture(const QImage& picture, QPoint origin, std::optional<QRectF> crop);
    const QImage& picture() const { return picture_; }
    QPoint origin() const { return origin_; }
    const std::optional<QRectF>& crop_outline() const { return crop_; }
    // The squares drawn on the crop box's top-left and bottom-right corners, 10 pixels wide and
    // centred on them, moved inward as far as needed to show whole on a small canvas; none
    // without a box.
    std::vector<QRectF> crop_handles() const;

    QSize sizeHint() const override;

    // Called with the vertical wheel delta of every wheel event over the canvas (0 when the
    // event carries none).
    std::function<void(int delta)> on_wheel;
    // Left button press with the keyboard modifiers held, moves while it is held (also outside
    // the canvas) and its release, in canvas coordinates.
    std::function<void(QPoint, Qt::KeyboardModifiers)> on_press;
    std::function<void(QPoint)> on_drag, on_release;
    // The pointer shape for a point the pointer hovers over with no button held.
    std::function<Qt::CursorShape(QPoint, Qt::KeyboardModifiers)> cursor_at;
    // Called after the canvas changed size, so that the picture can be fitted anew.
    std::function<void()> on_resize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    QPoint origin_;
    std::optional<QRectF> crop_;
};

} // namespace vantelle
