/*
 * Makes a label clickable: the pointer becomes a hand, and a left press runs the given action when
 * one was set.
 */
#include "app/link_label.h"

#include <QMouseEvent>

namespace vantelle {

LinkLabel::LinkLabel(const QString& text, std::function<void()> on_click, QWidget* parent)
    : QLabel(text, parent), on_click_(std::move(on_click))
{
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && on_click_)
        on_click_();
    QLabel::mousePressEvent(event);
}

} // namespace vantelle
