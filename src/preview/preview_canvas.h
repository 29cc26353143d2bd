#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace vantelle {

// The dark square under the toolbar that shows the current frame.
class PreviewCanvas : public QWidget {
public:
    explicit PreviewCanvas(QWidget* parent = nullptr);

    // Shows `picture` with its top-left corner at `origin`; a null picture clears the canvas.
    void show_picture(const QImage& picture, QPoint origin);
    const QImage& picture() const { return picture_; }

    // Called with the vertical wheel delta of every wheel event over the canvas (0 when the
    // event carries none).
    std::function<void(int delta)> on_wheel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage picture_;
    QPoint origin_;
};

} // namespace vantelle
