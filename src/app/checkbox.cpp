/*
 * Draws the check button by hand instead of leaving it to the style. sizeHint reserves the outer
 * spacing, the square box, the gap and the caption, and paintEvent lays out the same pieces in the
 * same order, so a change to one of the constants must hold for both.
 */
#include "app/checkbox.h"

#include "app/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vantelle {

namespace {

constexpr int INNER_SPACING = 4; // around the whole button, horizontally and vertically
constexpr int BOX_SIDE = 13;
constexpr int BOX_TO_TEXT = 4;

} // namespace

PrettyCheckBox::PrettyCheckBox(const QString& text, QWidget* parent, const QColor& background)
    : QCheckBox(text, parent), background_(background)
{
    setFont(theme_font(9));
    // WA_Hover makes Qt repaint when the pointer enters or leaves, which the caption's brightening
    // through underMouse() below depends on.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

QSize PrettyCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A caption 50 pixels wide in a font 15 pixels high gives 4 + 13 + 4 + 50 + 4 = 75 by max(13,
    // 15) + 8 = 23.
    const int width =
        INNER_SPACING + BOX_SIDE + BOX_TO_TEXT + metrics.horizontalAdvance(text()) + INNER_SPACING;
    const int height = std::max(BOX_SIDE, metrics.height()) + 2 * INNER_SPACING;
    return {width, height};
}

void PrettyCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    // The box is centred vertically: at a height of 23 its top is (23 - 13) / 2 = 5.
    const QRect box(INNER_SPACING, (height() - BOX_SIDE) / 2, BOX_SIDE, BOX_SIDE);
    painter.setPen(QColor("#53617f"));
    painter.setBrush(isChecked() ? QColor("#4777ff") : QColor("#ffffff"));
    // With a 1-pixel pen, drawRect covers one pixel past the width and height, so the rectangle is
    // shrunk by one to keep the outline inside the 13-pixel square.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    if (isChecked()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor("#ffffff"), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        // The tick's points are offsets inside the 13-pixel box, so they must be scaled if
        // BOX_SIDE changes.
        tick.moveTo(box.left() + 3, box.top() + 6.5);
        tick.lineTo(box.left() + 5.5, box.top() + 9);
        tick.lineTo(box.left() + 10, box.top() + 3.5);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.setPen(underMouse() ? QColor("#ffffff") : QColor("#f2f5ff"));
    painter.setFont(font());
    const QRect text_area(box.right() + 1 + BOX_TO_TEXT, 0, width(), height());
    painter.drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter, text());
    // Focused from the keyboard, the caption is underlined with the focus ring's colour.
    if (hasFocus()) {
        const QFontMetrics metrics(font());
        // The line goes where the baseline of vertically centred text falls, 2 pixels lower so
        // that it clears the letters.
        const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2 + 2;
        // Without antialiasing the 1-pixel line stays crisp on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(FOCUS_RING_COLOUR), 1.0));
        painter.drawLine(text_area.left(), baseline,
                         text_area.left() + metrics.horizontalAdvance(text()) - 1, baseline);
    }
}

} // namespace vantelle
