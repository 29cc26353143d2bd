#include "app/main_area.h"

#include <QWidget>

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
    int left_width = natural_left + extra * LEFT_WEIGHT / (LEFT_WEIGHT + RIGHT_WEIGHT);
    // Neither column goes below its narrowest: the settings keep theirs first, the card gives
    // way, and only a row narrower than both narrowest columns cuts the card at its right.
    const int narrowest_left = left_->minimumSizeHint().width();
    const int narrowest_right = right_->minimumSizeHint().width();
    const int widest_left = width() - COLUMN_GAP - narrowest_right;
    left_width = widest_left < narrowest_left ? std::max(0, widest_left)
                                              : std::clamp(left_width, narrowest_left, widest_left);
    const int right_width = std::max(0, width() - left_width - COLUMN_GAP);
    left_->setGeometry(0, 0, left_width, height());
    right_->setGeometry(left_width + COLUMN_GAP, 0, right_width, height());
}

} // namespace vantelle
