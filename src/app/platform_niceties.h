#pragma once

class QWidget;

namespace vantelle {

// Windows only, silent everywhere else and on every failure: the taskbar identity
// "Harrowlark.Vantelle", so the program groups and pins under its own icon.
void set_windows_app_identity();

// Windows 11 only, silent elsewhere: asks the desktop window manager for round window corners.
void request_windows_round_corners(QWidget* window);

} // namespace vantelle
