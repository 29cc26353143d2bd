#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/startup_gate.h"
#include "app/text_window.h"
#include "base/constants.h"
#include "base/legal_texts.h"
#include "base/maker.h"

#include <QScreen>

#include <algorithm>

namespace vantelle {

void Vantelle::show_terms() { show_text_window("Terms of Use", qt_text(TERMS_OF_USE_TEXT)); }

void Vantelle::show_privacy() { show_text_window("Privacy Policy", qt_text(PRIVACY_POLICY_TEXT)); }

void Vantelle::show_text_window(const QString& title, const QString& body)
{
    // While the start-up gate waits it takes all input but for its own windows.
    QWidget* owner = startup_gate_ ? static_cast<QWidget*>(startup_gate_) : this;
    auto* window = new TextWindow(owner, title, body);
    _apply_icon_to_toplevel(window);
    // Centred on the window that opened it, kept on that window's screen; a bare window would
    // open wherever the window system puts new windows.
    // The new window's frame is not known before it shows: it gets the same as its owner's.
    const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
    QRect placed(QPoint(), window->size() + frame);
    placed.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), room.left(),
                                   std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), room.top(),
                                  std::max(room.top(), room.bottom() - placed.height() + 1)));
    }
    window->move(placed.topLeft());
    window->show();
}

void Vantelle::show_about()
{
    const QStringList lines = {qt_text(APP_TITLE),
                               "Version " + qt_text(APP_VERSION),
                               QString(),
                               qt_text(CREATOR_CREDIT),
                               qt_text(MAKER_CREDIT_LINE),
                               qt_text(MAKER_WEBSITE),
                               QString(),
                               qt_text(SECOND_LIFE_DISCLAIMER)};
    show_titled_message(MessageKind::Information, "About", lines.join('\n'));
}

} // namespace vantelle
