#include "preview/preview_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vantelle {

namespace {

// The canvas keeps a fixed size, close to square, whatever room the card has.
constexpr int CANVAS_WIDTH = 380;
constexpr int CANVAS_HEIGHT = 382; // 380 plus the 1-pixel ring above and below
constexpr int MIN_CANVAS_HEIGHT = 200;
const QColor CROP_GREEN("#66ff99");

} // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent)
{
    // The width stays; a short window takes height from the canvas before anything else.
    setFixedWidth(CANVAS_WIDTH);
    setMinimumHeight(MIN_CANVAS_HEIGHT);
    setMaximumHeight(CANVAS_HEIGHT);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true); // the pointer shape follows what a press would do
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PreviewCanvas::sizeHint() const { return {CANVAS_WIDTH, CANVAS_HEIGHT}; }

void PreviewCanvas::show_picture(const QImage& picture, QPoint origin, std::optional<QRectF> crop)
{
    picture_ = picture;
    origin_ = origin;
    crop_ = crop;
    update();
}

void PreviewCanvas::wheelEvent(QWheelEvent* event)
{
    if (on_wheel)
        on_wheel(event->angleDelta().y());
    event->accept();
}

void PreviewCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_press)
        on_press(event->position().toPoint(), event->modifiers());
}

void PreviewCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (on_drag)
            on_drag(event->position().toPoint());
    } else if (cursor_at) {
        setCursor(cursor_at(event->position().toPoint(), event->modifiers()));
    }
}

void PreviewCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_release)
        on_release(event->position().toPoint());
}

void PreviewCanvas::resizeEvent(QResizeEvent*)
{
    if (on_resize)
        on_resize();
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#05070b"));
    if (!picture_.isNull())
        painter.drawImage(origin_, picture_);
    if (crop_) {
        // Outline, a square on the top-left and bottom-right corners, and the label above.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(CROP_GREEN, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*crop_);
        for (const QPointF corner : {crop_->topLeft(), crop_->bottomRight()})
            painter.fillRect(QRectF(corner - QPointF(5, 5), QSizeF(10, 10)), CROP_GREEN);
        QFont font("Segoe UI");
        font.setPointSize(10);
        font.setBold(true);
        painter.setFont(font);
        const QPointF anchor = crop_->topLeft() + QPointF(6, -12);
        const double height = QFontMetricsF(font).height();
        painter.drawText(QRectF(anchor.x(), anchor.y() - height / 2, 200, height),
                         Qt::AlignLeft | Qt::AlignVCenter, "Crop");
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(QColor("#343b52"));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantelle
