#pragma once

#include <QString>

namespace vantelle {

// The tooltip of a setting of the panel, one sentence saying what it does, by the caption the
// panel shows for it; an empty text for a caption that is no setting.
QString setting_hint(const QString& caption);

} // namespace vantelle
