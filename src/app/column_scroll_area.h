#pragma once

#include <QScrollArea>

namespace vantelle {

// One column of the main area: it spans its view's width and scrolls vertically, by its scroll
// bar and the wheel, when the window is too low for it. It asks for its contents' natural width
// (or `natural_width` for the view, when given) and is never narrower than their narrowest rows
// beside the scroll bar, so nothing in it is cut at the right.
class ColumnScrollArea : public QScrollArea {
public:
    ColumnScrollArea(QWidget* contents, Qt::ScrollBarPolicy bar_policy, int natural_width = 0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int natural_width_;
};

} // namespace vantelle
