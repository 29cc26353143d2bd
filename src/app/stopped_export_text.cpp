/*
 * Builds the message for an export that stopped partway, from the files it had written whole, in
 * order. Up to twelve names are listed in full. A longer list shows its first ten names, a count
 * of the ones skipped and its last name.
 */
#include "app/stopped_export_text.h"

#include "app/qt_helpers.h"

namespace vantelle {
namespace {

// A message box this many lines tall still fits a 720-pixel screen.
constexpr std::size_t MOST_NAMES_LISTED = 12;
constexpr std::size_t FIRST_NAMES_OF_A_LONG_LIST = 10;

} // namespace

QString stopped_export_text(const std::vector<std::string>& written)
{
    if (written.empty())
        return "Export stopped before any file was written; the folder is as it was.";
    QString text;
    if (written.size() <= MOST_NAMES_LISTED) {
        text = "Export stopped. These files were written whole:";
        for (const std::string& name : written)
            text += "\n  " + qt_text(name);
    } else {
        text = QString("Export stopped. These %1 files were written whole:").arg(written.size());
        for (std::size_t i = 0; i < FIRST_NAMES_OF_A_LONG_LIST; ++i)
            text += "\n  " + qt_text(written[i]);
        // With 13 names, ten are listed, 13 - 10 - 1 = 2 are counted here, and the last follows.
        text += QString("\n  \u2026 %1 more, up to")
                    .arg(written.size() - FIRST_NAMES_OF_A_LONG_LIST - 1);
        text += "\n  " + qt_text(written.back());
    }
    return text + "\nEvery other file of this export is as it was before.";
}

} // namespace vantelle
