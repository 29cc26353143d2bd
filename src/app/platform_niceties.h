#pragma once

class QWidget;

namespace vantelle {

// The program's taskbar identity. The installer gives its Start-menu shortcut the same one, so
// the running window groups with the shortcut and pins under the program's own icon.
inline constexpr const wchar_t* WINDOWS_APP_USER_MODEL_ID = L"Harrowlark.Vantelle";

// Windows only, silent everywhere else and on every failure: claims WINDOWS_APP_USER_MODEL_ID
// for this process.
void set_windows_app_identity();

// Windows 11 only, silent elsewhere: asks the desktop window manager for round window corners.
void request_windows_round_corners(QWidget* window);

} // namespace vantelle
