#include "preview/preview_canvas.h"

#include <QPainter>
#include <QWheelEvent>

namespace vantelle {

namespace {

// The canvas keeps a fixed size, close to square, whatever room the card has.
constexpr int CANVAS_WIDTH = 380;
constexpr int CANVAS_HEIGHT = 382; // 380 plus the 1-pixel ring above and below

} // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent)
{
    setFixedSize(CANVAS_WIDTH, CANVAS_HEIGHT);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewCanvas::show_picture(const QImage& picture, QPoint origin)
{
    picture_ = picture;
    origin_ = origin;
    update();
}

void PreviewCanvas::wheelEvent(QWheelEvent* event)
{
    if (on_wheel)
        on_wheel(event->angleDelta().y());
    event->accept();
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#05070b"));
    if (!picture_.isNull())
        painter.drawImage(origin_, picture_);
    painter.setPen(QColor("#343b52"));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantelle
