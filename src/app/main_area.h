#pragma once

#include <QWidget>

namespace vantelle {

// The row under the title bar: the left card and the settings panel side by side, 12 pixels
// apart. Each keeps its natural width and the difference to the row's width, more or less, is
// shared 3 : 2, so a wide screen widens the card more than the panel; a narrow one never makes
// a column narrower than its narrowest, the settings' first. Each column scrolls its own height.
class MainArea : public QWidget {
public:
    MainArea(QWidget* parent = nullptr);

    void set_columns(QWidget* left, QWidget* right);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_columns();

    QWidget* left_ = nullptr;
    QWidget* right_ = nullptr;
};

} // namespace vantelle
