#pragma once

#include "app/rounded_button.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace vantelle {

// Keeps the user's hands off the window's commands while a long job runs with the event loop
// turning: every control under `root` (buttons, choice and spin boxes, check boxes, the
// preview, links) and the menu bar are disabled, and exactly those are enabled again when the
// lock goes, so a control that was off before stays off. Scroll bars, labels and the progress
// bar stay as they are, so the window can still be scrolled, moved and watched. The pointer is
// busy over the window meanwhile. The controls `still_open` (the button that stops the job)
// stay enabled, under an ordinary pointer.
class CommandLock {
public:
    explicit CommandLock(QWidget& root, const std::vector<QWidget*>& still_open = {});
    ~CommandLock();
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

private:
    void _set_cursor(QWidget* widget, Qt::CursorShape shape);

    std::vector<QPointer<QWidget>> disabled_;
    // The program's own buttons have a disabled look of their own.
    std::vector<QPointer<RoundedButton>> disabled_buttons_;
    // Each widget whose pointer the lock set, with the pointer it had of its own, if any.
    std::vector<std::pair<QPointer<QWidget>, std::optional<QCursor>>> cursors_;
};

} // namespace vantelle
