#include "preview/preview_canvas.h"

#include "preview/preview_fit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace vantelle {

namespace {

// The size the canvas asks for, close to square; it takes whatever room the card has beyond it
// and gives up height first when the window is small.
constexpr int CANVAS_WIDTH = 380;
constexpr int CANVAS_HEIGHT = 382; // 380 plus the 1-pixel ring above and below
const QColor CROP_GREEN("#66ff99");

} // namespace

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent)
{
    // The picture is fitted to whatever size the canvas gets, down to the smallest side the fit
    // counts with, so the ring around it always shows whole.
    setMinimumSize(MIN_PREVIEW_SIDE, MIN_PREVIEW_SIDE);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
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

std::vector<QRectF> PreviewCanvas::crop_handles() const
{
    if (!crop_)
        return {};
    std::vector<QRectF> squares;
    const QRectF inside(rect());
    for (const QPointF corner : {crop_->topLeft(), crop_->bottomRight()}) {
        QRectF square(corner - QPointF(5, 5), QSizeF(10, 10));
        square.moveLeft(std::clamp(square.left(), inside.left(), inside.right() - 10));
        square.moveTop(std::clamp(square.top(), inside.top(), inside.bottom() - 10));
        squares.push_back(square);
    }
    return squares;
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
        for (const QRectF& square : crop_handles())
            painter.fillRect(square, CROP_GREEN);
        QFont font("Segoe UI");
        font.setPointSize(10);
        font.setBold(true);
        painter.setFont(font);
        const double height = QFontMetricsF(font).height();
        // Above the box, or just inside its top edge when the box touches the canvas's top.
        QPointF anchor = crop_->topLeft() + QPointF(6, -12);
        if (anchor.y() - height / 2 < 0)
            anchor = crop_->topLeft() + QPointF(10, 4 + height / 2);
        painter.drawText(QRectF(anchor.x(), anchor.y() - height / 2, 200, height),
                         Qt::AlignLeft | Qt::AlignVCenter, "Crop");
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    painter.setPen(QColor("#343b52"));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantelle
