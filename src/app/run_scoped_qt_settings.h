#pragma once

namespace vantelle {

// Qt's file dialogs remember their folder, view and side bar in Qt's own settings when they
// close, which on Linux and other Unix desktops is a file in the user's home
// (~/.config/QtProject.conf). The program keeps no state but its recent-files list, so Qt's
// settings go to a folder that lives as long as the program does; within one run the dialogs
// still open where the last one was left. Call before the first dialog. On Windows Qt keeps
// these settings in the registry, which this leaves as it is.
void keep_qt_settings_for_this_run();

} // namespace vantelle
