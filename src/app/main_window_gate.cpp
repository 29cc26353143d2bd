#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/startup_gate.h"
#include "app/text_window.h"
#include "base/maker.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace vantelle {

void Vantelle::set_startup_gate_driver(GateDriver driver)
{
    startup_gate_driver_ = std::move(driver);
}

bool Vantelle::_show_startup_gate()
{
    StartupGate gate(this,
                     {[this] { show_terms(); }, [this] { show_privacy(); },
                      [] {
                          // Whether a browser opened is not looked at.
                          QDesktopServices::openUrl(QUrl(qt_text(MAKER_WEBSITE)));
                      }},
                     load_gate_pictures());
    _apply_icon_to_toplevel(&gate);
    gate.start_animation();
    if (startup_gate_driver_)
        QTimer::singleShot(0, &gate, [&gate] { startup_gate_driver_(gate); });
    startup_gate_ = &gate;
    const bool launched = gate.exec();
    startup_gate_ = nullptr;
    if (launched) {
        // Terms or Privacy opened from the gate stay open beside the main window, as those
        // opened from its footer do; the gate itself is about to go.
        for (TextWindow* window : gate.findChildren<TextWindow*>(Qt::FindDirectChildrenOnly)) {
            const QPoint at = window->pos();
            window->setParent(this, window->windowFlags());
            window->move(at);
            window->show();
        }
    }
    return launched;
}

} // namespace vantelle
