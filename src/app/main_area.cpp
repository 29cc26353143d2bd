#include "app/main_area.h"

#include <QLayout>

#include <algorithm>

namespace vantelle {

namespace {

constexpr int COLUMN_GAP = 12; // right of the left card
constexpr int LEFT_WEIGHT = 3;
constexpr int RIGHT_WEIGHT = 2;

} // namespace

MainArea::MainArea(QWidget* parent) : QWidget(parent) {}

void MainArea::set_columns(QWidget* left, QWidget* right)
{
    left_ = left;
    right_ = right;
    left_->setParent(this);
    right_->setParent(this);
    place_columns();
}

QSize MainArea::sizeHint() const
{
    if (!left_ || !right_)
        return {0, 0};
    const QSize a = left_->sizeHint();
    const QSize b = right_->sizeHint();
    return {a.width() + COLUMN_GAP + b.width(), std::max(a.height(), b.height())};
}

void MainArea::resizeEvent(QResizeEvent*) { place_columns(); }

void MainArea::place_columns()
{
    if (!left_ || !right_)
        return;
    const int natural_left = left_->sizeHint().width();
    const int natural_right = right_->sizeHint().width();
    // Extra width, or missing width when negative, goes by the weights; the rounding remainder
    // goes to the last column so the two always fill the row exactly.
    const int extra = width() - (natural_left + COLUMN_GAP + natural_right);
    const int left_width =
        std::max(0, natural_left + extra * LEFT_WEIGHT / (LEFT_WEIGHT + RIGHT_WEIGHT));
    const int right_width = std::max(0, width() - left_width - COLUMN_GAP);
    // The card gives up the preview's spare height first; only a card still taller than the
    // row at its smallest runs past its bottom edge, cut off there, instead of squeezing its
    // rows into each other.
    const QLayout* layout = left_->layout();
    const int needed = layout && layout->hasHeightForWidth()
                           ? layout->totalMinimumHeightForWidth(left_width)
                           : left_->minimumSizeHint().height();
    const int left_height = std::max(height(), needed);
    left_->setGeometry(0, 0, left_width, left_height);
    right_->setGeometry(left_width + COLUMN_GAP, 0, right_width, height());
}

} // namespace vantelle
