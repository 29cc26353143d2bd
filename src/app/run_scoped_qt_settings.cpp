#include "app/run_scoped_qt_settings.h"

#include <QSettings>
#include <QTemporaryDir>

namespace vantelle {

void keep_qt_settings_for_this_run()
{
    // Removed, with whatever Qt wrote into it, when the program ends.
    static QTemporaryDir folder;
    if (folder.isValid())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}

} // namespace vantelle
