/*
 * A spin box whose text need not be a number: every text validates, and user edits reach
 * text_edited. Stepping parses the text, adds the steps, clamps to [low_, high_] and writes a
 * whole number back.
 */
#include "app/text_spin_box.h"

#include "base/lenient_parse.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace vantelle {

TextSpinBox::TextSpinBox(double low, double high, QWidget* parent)
    : QAbstractSpinBox(parent), low_(low), high_(high)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TextSpinBox::text_edited);
}

QString TextSpinBox::text_value() const { return lineEdit()->text(); }

void TextSpinBox::set_text_value(const QString& text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void TextSpinBox::stepBy(int steps)
{
    // Text that does not parse falls back to NaN, so any non-finite value restarts at low_.
    const double current = safe_float(lineEdit()->text().toStdString(), std::nan(""));
    double value = std::isfinite(current) ? current + steps : low_;
    value = std::clamp(value, low_, high_);
    // Steps of 1 show whole numbers; halves go to the even neighbour, as printf's "%.0f" does.
    lineEdit()->setText(QString::number(static_cast<long long>(std::nearbyint(value))));
    // setText never fires textEdited, which reports only the user's typing, so stepping emits the
    // signal itself.
    emit text_edited(lineEdit()->text());
}

} // namespace vantelle
