#include "app/platform_niceties.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <shobjidl.h>
#include <windows.h>
#endif

namespace vantelle {

void set_windows_app_identity()
{
#ifdef Q_OS_WIN
    SetCurrentProcessExplicitAppUserModelID(WINDOWS_APP_USER_MODEL_ID);
#endif
}

void request_windows_round_corners([[maybe_unused]] QWidget* window)
{
#ifdef Q_OS_WIN
    HWND handle = reinterpret_cast<HWND>(window->winId());
    if (HWND parent = GetParent(handle))
        handle = parent;
    // DWMWA_WINDOW_CORNER_PREFERENCE (33) = DWMWCP_ROUND (2). Older systems refuse the call,
    // which leaves the square corners they always had, so the result is not looked at.
    const int preference = 2;
    DwmSetWindowAttribute(handle, 33, &preference, sizeof(preference));
#endif
}

} // namespace vantelle
