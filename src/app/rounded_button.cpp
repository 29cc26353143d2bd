#include "app/rounded_button.h"

#include "app/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace vantelle {

namespace {

const QColor OUTLINE("#53617f");
const QColor DISABLED_CAPTION("#98a2b8");
const QColor FOCUS_RING(FOCUS_RING_COLOUR);
constexpr int CURVE_STEPS = 24;

QPointF midpoint(const QPointF& a, const QPointF& b) { return (a + b) / 2.0; }

} // namespace

RoundedButton::RoundedButton(QWidget* parent, const QString& text, Command command, bool accent,
                             int width, int height)
    : QWidget(parent), text_(text), command_(std::move(command)), accent_(accent), h_(height)
{
    const int characters = static_cast<int>(text.toUcs4().size());
    w_ = width > 0 ? width : std::max(108, 8 * characters + 34);
    normal_ = QColor(accent ? "#4777ff" : "#2b344b");
    hover_ = QColor(accent ? "#6690ff" : "#3a4663");
    down_ = QColor(accent ? "#355ed6" : "#20283a");
    fg_ = QColor(accent ? "#ffffff" : "#f2f5ff");
    // The button is not transparent: around its face it paints the colour of a parent that
    // fills its own background, and the card colour inside the styled frames, which do not.
    background_ = parent && parent->autoFillBackground()
                      ? parent->palette().color(parent->backgroundRole())
                      : QColor(CARD_BACKGROUND);
    setFixedSize(w_, h_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
    _draw(normal_);
}

void RoundedButton::allow_narrowing(int narrowest)
{
    setMinimumWidth(std::min(narrowest, w_));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RoundedButton::configure(const Options& options)
{
    if (options.state) {
        disabled_ = *options.state == "disabled";
        // A disabled button drops out of the Tab order, as a disabled widget does.
        setFocusPolicy(disabled_ ? Qt::NoFocus : Qt::TabFocus);
        _pressed = _pressed && !disabled_;
        _draw(normal_);
    }
    if (options.command)
        command_ = *options.command;
    if (options.text) {
        text_ = *options.text;
        _draw(normal_);
    }
}

QPolygonF RoundedButton::rounded_rect(double x1, double y1, double x2, double y2, double r)
{
    const std::array<QPointF, 12> points = {
        QPointF(x1 + r, y1), QPointF(x2 - r, y1), QPointF(x2, y1),     QPointF(x2, y1 + r),
        QPointF(x2, y2 - r), QPointF(x2, y2),     QPointF(x2 - r, y2), QPointF(x1 + r, y2),
        QPointF(x1, y2),     QPointF(x1, y2 - r), QPointF(x1, y1 + r), QPointF(x1, y1)};
    const int n = static_cast<int>(points.size());
    QPolygonF outline;
    for (int i = 0; i < n; ++i) {
        // Each point steers a quadratic curve from the middle of the side before it to the
        // middle of the side after it; on a straight side that curve is the side itself.
        const QPointF control = points[std::size_t(i)];
        const QPointF from = midpoint(points[std::size_t((i + n - 1) % n)], control);
        const QPointF to = midpoint(control, points[std::size_t((i + 1) % n)]);
        if (i == 0)
            outline << from;
        for (int step = 1; step <= CURVE_STEPS; ++step) {
            const double t = double(step) / CURVE_STEPS;
            const double u = 1.0 - t;
            outline << u * u * from + 2.0 * u * t * control + t * t * to;
        }
    }
    return outline;
}

void RoundedButton::_draw(const QColor& colour)
{
    face_ = disabled_ ? off_ : colour;
    update();
}

void RoundedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel offset: a 1-pixel outline on whole coordinates would smear over two pixels.
    painter.translate(0.5, 0.5);
    painter.setPen(QPen(OUTLINE, 1.0));
    painter.setBrush(face_);
    painter.drawPolygon(rounded_rect(1, 1, width() - 1, h_ - 1, radius_));
    if (hasFocus() && !disabled_) {
        painter.setPen(QPen(FOCUS_RING, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(rounded_rect(3, 3, width() - 3, h_ - 3, radius_ - 2));
    }
    painter.resetTransform();
    painter.setPen(disabled_ ? DISABLED_CAPTION : fg_);
    painter.setFont(theme_font(10, true));
    const QPoint centre(width() / 2, h_ / 2);
    painter.drawText(QRect(centre.x() - width(), centre.y() - h_, 2 * width(), 2 * h_),
                     Qt::AlignCenter, text_);
}

void RoundedButton::enterEvent(QEnterEvent*)
{
    if (!disabled_)
        _draw(hover_);
}

void RoundedButton::leaveEvent(QEvent*)
{
    if (!disabled_)
        _draw(normal_);
}

void RoundedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _press();
}

// Qt hands the release to the widget that took the press, wherever the pointer is by then.
void RoundedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _release();
}

bool RoundedButton::takes_key(const QKeyEvent& key) const
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return !disabled_ && modifiers == Qt::NoModifier &&
           (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return ||
            key.key() == Qt::Key_Enter);
}

void RoundedButton::keyPressEvent(QKeyEvent* event)
{
    if (!takes_key(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Space runs the command on its release, as a mouse button does; Enter at once.
    if (!event->isAutoRepeat()) {
        _press();
        if (event->key() != Qt::Key_Space)
            _release();
    }
    event->accept();
}

void RoundedButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    _release();
    if (!underMouse() && !disabled_)
        _draw(normal_);
    event->accept();
}

void RoundedButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

// A Space held down when the focus leaves presses nothing.
void RoundedButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    _pressed = false;
    if (!disabled_)
        _draw(underMouse() ? hover_ : normal_);
    update();
}

void RoundedButton::_press()
{
    if (disabled_)
        return;
    _pressed = true;
    _draw(down_);
}

void RoundedButton::_release()
{
    if (disabled_)
        return;
    const bool was_pressed = _pressed;
    _pressed = false;
    _draw(hover_);
    if (was_pressed && command_)
        command_();
}

} // namespace vantelle
