#pragma once

#include <QLabel>

namespace vantelle {

// A label whose lines break at a fixed width, however wide its cell: it asks for its longest
// line up to that width, and the text stays at the left. A cell narrower than that breaks them
// at the cell's width instead, so the label never widens its column.
class WrappedLabel : public QLabel {
public:
    WrappedLabel(const QString& text, int wrap_width, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    // Layouts ask with the width of the whole cell; the text still breaks at the wrap width.
    int heightForWidth(int width) const override;

private:
    int wrap_width_;
};

} // namespace vantelle
