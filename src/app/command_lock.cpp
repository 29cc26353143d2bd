/*
 * The constructor walks the widget tree under root once. It disables each enabled control and
 * records it, switches the program's rounded buttons to their own disabled state, and sets busy
 * pointers, saving any pointer a widget had of its own. The destructor undoes exactly what was
 * recorded. Entries are QPointers, so a widget deleted while the lock is held turns null and is
 * skipped.
 */
#include "app/command_lock.h"

#include "app/link_label.h"
#include "app/rounded_button.h"
#include "preview/preview_canvas.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>

#include <algorithm>

namespace vantelle {
namespace {

bool is_command(const QWidget* widget)
{
    // The plain Qt kinds are recognised with qobject_cast and the program's LinkLabel and
    // PreviewCanvas with dynamic_cast. Anything else, such as scroll bars and labels, is left
    // alone.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || dynamic_cast<const LinkLabel*>(widget) ||
           dynamic_cast<const PreviewCanvas*>(widget);
}

} // namespace

CommandLock::CommandLock(QWidget& root, const std::vector<QWidget*>& still_open)
{
    const auto open = [&](const QWidget* widget) {
        return std::find(still_open.begin(), still_open.end(), widget) != still_open.end();
    };
    std::vector<QWidget*> commands;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (is_command(widget) && !open(widget))
            commands.push_back(widget);
    // The menu bar is added after the loop and is not checked against still_open, so whenever it
    // exists it is locked with the rest.
    if (auto* window = qobject_cast<QMainWindow*>(&root); window && window->menuBar())
        commands.push_back(window->menuBar());
    // Only buttons that are not already disabled are switched and recorded, so setting them back
    // to "normal" later never enables a button that was off before the lock.
    for (RoundedButton* button : root.findChildren<RoundedButton*>())
        if (!button->disabled() && !open(button)) {
            button->configure({.state = "disabled"});
            disabled_buttons_.emplace_back(button);
        }
    for (QWidget* widget : commands)
        if (widget->isEnabled()) {
            widget->setEnabled(false);
            disabled_.emplace_back(widget);
        }
    // Widgets that chose a pointer of their own (the preview's crop pointers) would hide the
    // busy one that the window's children otherwise inherit.
    _set_cursor(&root, Qt::BusyCursor);
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (!open(widget) && widget->testAttribute(Qt::WA_SetCursor))
            _set_cursor(widget, Qt::BusyCursor);
    // An explicit arrow on each still_open widget overrides the busy pointer it would otherwise
    // inherit from root.
    for (QWidget* widget : still_open)
        _set_cursor(widget, Qt::ArrowCursor);
}

CommandLock::~CommandLock()
{
    for (const QPointer<QWidget>& widget : disabled_)
        if (widget)
            widget->setEnabled(true);
    for (const QPointer<RoundedButton>& button : disabled_buttons_)
        if (button)
            button->configure({.state = "normal"});
    for (const auto& [widget, own] : cursors_) {
        if (!widget)
            continue;
        // A widget that had a pointer of its own gets that pointer back; the others are unset, so
        // they inherit from their parent again.
        if (own)
            widget->setCursor(*own);
        else
            widget->unsetCursor();
    }
}

void CommandLock::_set_cursor(QWidget* widget, Qt::CursorShape shape)
{
    std::optional<QCursor> own;
    // WA_SetCursor tells whether the widget had set a pointer itself. Without it the widget was
    // inheriting its pointer, and only that fact is recorded.
    if (widget->testAttribute(Qt::WA_SetCursor))
        own = widget->cursor();
    cursors_.emplace_back(widget, own);
    widget->setCursor(shape);
}

} // namespace vantelle
