#pragma once

#include <QCheckBox>

#include <functional>

namespace vantelle {

// The settings panel's check button: a flat box on the card colour that fills with the accent
// blue when on, the caption brightening under the pointer.
class PrettyCheckBox : public QCheckBox {
public:
    PrettyCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace vantelle
