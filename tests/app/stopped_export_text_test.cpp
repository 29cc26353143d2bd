/*
 * Checks the message shown when an export stops, for three cases: no files written, a short list
 * and a long list. The helper atlases(n) makes the names walk_part_1.png to walk_part_n.png. The
 * short cases are compared as whole strings. The long case is split into lines so that the header,
 * the head of the list, the count of skipped names, the last name and the closing sentence can
 * each be checked.
 */
#include "app/stopped_export_text.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantelle {
namespace {

std::vector<std::string> atlases(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("walk_part_" + std::to_string(i) + ".png");
    return names;
}

TEST(StoppedExportText, ListsWhatWasWrittenAndStaysShortForLongExports)
{
    EXPECT_EQ(stopped_export_text({}),
              "Export stopped before any file was written; the folder is as it was.");
    EXPECT_EQ(stopped_export_text(atlases(2)),
              "Export stopped. These files were written whole:\n  walk_part_1.png\n  "
              "walk_part_2.png\nEvery other file of this export is as it was before.");
    // Twelve names are listed in full; more are cut to the first ten and the last.
    EXPECT_EQ(stopped_export_text(atlases(12)).count('\n'), 13);
    // With 125 names there are 14 lines: the header, ten names, one line counting the skipped ones
    // (125 − 10 − 1 = 114), the last name, and the closing sentence.
    const QStringList lines = stopped_export_text(atlases(125)).split('\n');
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], "Export stopped. These 125 files were written whole:");
    EXPECT_EQ(lines[1], "  walk_part_1.png");
    EXPECT_EQ(lines[10], "  walk_part_10.png");
    EXPECT_EQ(lines[11], QString::fromUtf8("  \u2026 114 more, up to"));
    EXPECT_EQ(lines[12], "  walk_part_125.png");
    EXPECT_EQ(lines[13], "Every other file of this export is as it was before.");
}

} // namespace
} // namespace vantelle
