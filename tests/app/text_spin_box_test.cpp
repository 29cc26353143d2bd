#include "app/text_spin_box.h"
#include "app/theme.h"

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(TextSpinBox, KeepsTypedTextAndStepsWholeNumbersWithinBounds)
{
    TextSpinBox spin(1, 120);
    spin.show();
    struct Row {
        const char* text;
        Qt::Key key;
        const char* after;
    };
    const Row table[] = {
        {"10", Qt::Key_Up, "11"}, {"10", Qt::Key_Down, "9"},    {"120", Qt::Key_Up, "120"},
        {"1", Qt::Key_Down, "1"}, {"500", Qt::Key_Down, "120"}, {"14.286", Qt::Key_Up, "15"},
        {"1.5", Qt::Key_Up, "2"}, {"abc", Qt::Key_Up, "1"},     {"", Qt::Key_Down, "1"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << '"' << r.text << "\" " << (r.key == Qt::Key_Up ? "up" : "down"));
        spin.set_text_value(r.text);
        EXPECT_EQ(spin.text_value(), r.text); // nothing checks or rewrites the text
        QTest::keyClick(&spin, r.key);
        EXPECT_EQ(spin.text_value(), r.after);
    }
    // Typed text stays, numbers or not, in bounds or not, also after the box loses focus.
    spin.set_text_value("");
    QTest::keyClicks(&spin, "9x9");
    spin.clearFocus();
    emit spin.editingFinished();
    EXPECT_EQ(spin.text_value(), "9x9");
}

TEST(TextSpinBox, AnnouncesWhatTheUserChangesOnly)
{
    TextSpinBox spin(1, 120);
    spin.show();
    QSignalSpy edits(&spin, &TextSpinBox::text_edited);
    spin.set_text_value("10");
    EXPECT_EQ(edits.count(), 0);
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClicks(&spin, "5");
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(edits.at(0).at(0).toString(), "11");
    EXPECT_EQ(edits.at(1).at(0).toString(), spin.text_value());
}

// Where the theme's font is missing (Wine has no Segoe UI) the font chosen in its place must still
// fit a text box: one with a tall line box pushes the text out of sight, the value unseen.
TEST(TextSpinBox, ShowsItsTextInTheThemesFont)
{
    build_theme(*qApp);
    TextSpinBox spin(1, 120);
    set_named_style(&spin, "TSpinbox");
    spin.resize(270, 34);
    spin.show();
    spin.set_text_value("14.286");
    QLineEdit* line = spin.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QImage edit = line->grab().toImage();
    const QColor base = line->palette().color(QPalette::Base);
    int inked = 0;
    for (int y = 0; y < edit.height(); ++y)
        for (int x = 0; x < edit.width(); ++x)
            if (qGray(edit.pixel(x, y)) < qGray(base.rgb()) - 100)
                ++inked;
    // "14.286" in a 9 pt font darkens well over a hundred pixels.
    EXPECT_GT(inked, 100) << "family " << QFontInfo(line->font()).family().toStdString();
}

} // namespace
} // namespace vantelle
