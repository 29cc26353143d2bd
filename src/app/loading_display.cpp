/*
 * Captures the bar's range and value and the label's text when built, rewrites them at each show,
 * and writes the captured state back in the destructor, so the owner's scope decides when they
 * revert.
 */
#include "app/loading_display.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace vantelle {

LoadingDisplay::LoadingDisplay(QProgressBar& bar, QLabel& label, QString name)
    : bar_(bar), label_(label), name_(std::move(name)), old_range_(bar.minimum(), bar.maximum()),
      old_value_(bar.value()), old_text_(label.text())
{
    label_.setText(QString("Loading %1").arg(name_));
}

LoadingDisplay::~LoadingDisplay()
{
    bar_.setRange(old_range_.first, old_range_.second);
    bar_.setValue(old_value_);
    label_.setText(old_text_);
}

void LoadingDisplay::show(int decoded, int expected)
{
    // The range takes the larger count: 15 frames decoded against an estimate of 12 gives 0..15, a
    // full bar rather than overflowing it.
    bar_.setRange(0, std::max(expected, decoded));
    bar_.setValue(decoded);
    label_.setText(text(decoded, expected));
}

QString LoadingDisplay::text(int decoded, int expected) const
{
    if (decoded == 0)
        return QString("Loading %1").arg(name_);
    return expected > 0
               ? QString("Loading %1: frame %2 of about %3").arg(name_).arg(decoded).arg(expected)
               : QString("Loading %1: frame %2").arg(name_).arg(decoded);
}

} // namespace vantelle
