#pragma once

#include "app/theme.h"

#include <QCheckBox>

#include <functional>

namespace vantelle {

// The program's check button: a flat box on the colour of what it sits on (the card, unless
// told otherwise) that fills with the accent blue when on, the caption brightening under the
// pointer.
class PrettyCheckBox : public QCheckBox {
public:
    PrettyCheckBox(const QString& text, QWidget* parent = nullptr,
                   const QColor& background = QColor(CARD_BACKGROUND));

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor background_;
};

} // namespace vantelle
