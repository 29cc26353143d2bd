#include "app/column_scroll_area.h"

#include "app/theme.h"

#include <QLayout>
#include <QScrollBar>

namespace vantelle {

ColumnScrollArea::ColumnScrollArea(QWidget* contents, Qt::ScrollBarPolicy bar_policy,
                                   int natural_width)
    : natural_width_(natural_width)
{
    set_named_style(this, "Card.TFrame");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(bar_policy);
    // The contents always take the view's width and grow taller than it only when they must.
    setWidgetResizable(true);
    setWidget(contents);
}

QSize ColumnScrollArea::sizeHint() const
{
    const int view = natural_width_ > 0 ? natural_width_ : widget()->sizeHint().width();
    const int bar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                        ? verticalScrollBar()->sizeHint().width()
                        : 0;
    return {view + bar, widget()->sizeHint().height()};
}

QSize ColumnScrollArea::minimumSizeHint() const
{
    // Room for the bar whether it shows or not: it appears exactly when the column is low.
    const QLayout* rows = widget()->layout();
    const int narrowest = rows ? rows->totalMinimumSize().width() : widget()->minimumWidth();
    return {narrowest + verticalScrollBar()->sizeHint().width(), 0};
}

} // namespace vantelle
