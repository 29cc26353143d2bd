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

namespace vantelle {
namespace {

bool is_command(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || dynamic_cast<const LinkLabel*>(widget) ||
           dynamic_cast<const PreviewCanvas*>(widget);
}

} // namespace

CommandLock::CommandLock(QWidget& root)
{
    std::vector<QWidget*> commands;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (is_command(widget))
            commands.push_back(widget);
    if (auto* window = qobject_cast<QMainWindow*>(&root); window && window->menuBar())
        commands.push_back(window->menuBar());
    for (RoundedButton* button : root.findChildren<RoundedButton*>())
        if (!button->disabled()) {
            button->configure({.state = "disabled"});
            disabled_buttons_.emplace_back(button);
        }
    for (QWidget* widget : commands)
        if (widget->isEnabled()) {
            widget->setEnabled(false);
            disabled_.emplace_back(widget);
        }
}

CommandLock::~CommandLock()
{
    for (const QPointer<QWidget>& widget : disabled_)
        if (widget)
            widget->setEnabled(true);
    for (const QPointer<RoundedButton>& button : disabled_buttons_)
        if (button)
            button->configure({.state = "normal"});
}

} // namespace vantelle
