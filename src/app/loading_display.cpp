#include "app/loading_display.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

namespace vantelle {

LoadingDisplay::LoadingDisplay(QWidget& window, QProgressBar& bar, QLabel& label, QString name)
    : window_(window), bar_(bar), label_(label), name_(std::move(name)),
      old_range_(bar.minimum(), bar.maximum()), old_value_(bar.value()), old_text_(label.text())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Whatever a closed file dialog left unpainted goes now, not after the load.
    show_label_text();
    since_shown_.start();
}

LoadingDisplay::~LoadingDisplay()
{
    QApplication::restoreOverrideCursor();
    bar_.setRange(old_range_.first, old_range_.second);
    bar_.setValue(old_value_);
    label_.setText(old_text_);
}

void LoadingDisplay::show(int decoded, int expected)
{
    if (since_shown_.elapsed() < 100)
        return;
    since_shown_.restart();
    bar_.setRange(0, std::max(expected, decoded));
    bar_.setValue(decoded);
    label_.setText(
        expected > 0
            ? QString("Loading %1: frame %2 of about %3").arg(name_).arg(decoded).arg(expected)
            : QString("Loading %1: frame %2").arg(name_).arg(decoded));
    show_label_text();
}

void LoadingDisplay::show_label_text()
{
    // No events run during the load, so the label's new width is laid out here, or the
    // longer text would be cut at the old one.
    if (QWidget* parent = label_.parentWidget(); parent && parent->layout())
        parent->layout()->activate();
    window_.repaint();
}

} // namespace vantelle
