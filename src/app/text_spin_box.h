#pragma once

#include <QAbstractSpinBox>

namespace vantelle {

// A spin box that keeps whatever is typed, numbers or not, out of bounds or not: the settings
// are read where they are used. Its arrows step the value by 1 within [low, high] and write
// whole numbers; text that is no number steps to `low`.
class TextSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    TextSpinBox(double low, double high, QWidget* parent = nullptr);

    QString text_value() const;
    void set_text_value(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
    void fixup(QString&) const override {}

signals:
    // The user changed the text, by typing or by stepping; set_text_value never emits it.
    void text_edited(const QString& text);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    double low_;
    double high_;
};

} // namespace vantelle
