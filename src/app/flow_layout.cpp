/*
 * Places widgets in wrapping lines. One pass, arrange, does both measuring and placing:
 * heightForWidth calls it with apply false, and setGeometry calls it with apply true. Because both
 * use the same line breaking, the height reported for a width matches the height the widgets then
 * take. sizeHint assumes everything on one line, and minimumSize assumes one widget per line.
 * Hidden items (isEmpty) are skipped in every one of these.
 */
#include "app/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace vantelle {

FlowLayout::FlowLayout(QWidget* parent, int spacing_x, int spacing_y)
    : QLayout(parent), spacing_x_(spacing_x), spacing_y_(spacing_y)
{
    // The layout starts with no margins; margins set later are subtracted by arrange and added by
    // both size hints.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt(0) removes each one from the list until it returns null,
    // so every item is deleted exactly once.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // Spacing goes before every shown item except the first: widgets 40, 60 and 30 wide with a
        // spacing of 6 give 40 + 6 + 60 + 6 + 30 = 142.
        width += size.width() + (shown++ > 0 ? spacing_x_ : 0);
        height = std::max(height, size.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) {
            width = std::max(width, item->minimumSize().width());
            // The height comes from the size hints, so lines never get shorter than their widgets
            // ask for.
            height = std::max(height, item->sizeHint().height());
        }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
        bool tail;
    };
    std::vector<std::vector<Placed>> lines(1);
    int x = 0;
    for (int i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_.at(i);
        if (item->isEmpty())
            continue;
        // A widget wider than the whole line still gets a line of its own, cut at its edge.
        const QSize size = item->sizeHint().boundedTo(QSize(std::max(1, area.width()), 1 << 20));
        // A line breaks only when it already holds something, so each item is placed somewhere. In
        // an area 100 wide with a spacing of 6, items 40 and 50 bring x to 96; 96 + 6 + 30 > 100,
        // so a 30-wide item starts the second line.
        if (!lines.back().empty() && x + spacing_x_ + size.width() > area.width()) {
            lines.emplace_back();
            x = 0;
        }
        x += (lines.back().empty() ? 0 : spacing_x_) + size.width();
        // i counts hidden items too, which matches start_tail, since that takes its index from
        // items_.size().
        lines.back().push_back({item, size, tail_from_ >= 0 && i >= tail_from_});
    }
    const bool one_line = lines.size() == 1;
    int y = area.top();
    for (const std::vector<Placed>& line : lines) {
        if (line.empty())
            continue;
        int line_width = -spacing_x_;
        int line_height = 0;
        for (const Placed& p : line) {
            line_width += spacing_x_ + p.size.width();
            line_height = std::max(line_height, p.size.height());
        }
        if (apply) {
            int left = area.left() + (centred_ ? std::max(0, area.width() - line_width) / 2 : 0);
            int tail_width = -spacing_x_;
            for (const Placed& p : line)
                if (p.tail)
                    tail_width += spacing_x_ + p.size.width();
            // tail_left is chosen so that the last tail widget ends exactly at the area's right
            // edge.
            int tail_left = area.right() + 1 - tail_width;
            const int spare = std::max(0, area.width() - line_width);
            for (const Placed& p : line) {
                // at is bound to one of two running cursors. The tail goes right only when
                // everything fits on one line and centring is off; in every other case all items
                // advance left.
                int& at = one_line && p.tail && !centred_ ? tail_left : left;
                const int top = y + (line_height - p.size.height()) / 2;
                QSize size = p.size;
                // Only the first item of the first line grows, and only while that line is being
                // placed, so it takes that line's spare width.
                if (stretch_first_ && &p == &lines.front().front())
                    size.rwidth() += spare;
                p.item->setGeometry(QRect(QPoint(at, top), size));
                at += size.width() + spacing_x_;
            }
        }
        y += line_height + spacing_y_;
    }
    // With no shown items the height is just the margins. Otherwise y has one spacing_y_ past the
    // last line, which is taken off.
    const int used = lines.front().empty() ? 0 : y - spacing_y_ - area.top();
    return used + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace vantelle
