#include "app/rounded_button.h"

#include <QImage>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace vantelle {
namespace {

struct Host {
    QWidget parent;
    int runs = 0;
    RoundedButton* button;

    explicit Host(const QString& text = "Continue", bool accent = false, int width = 0)
        : button(new RoundedButton(
              &parent, text, [this] { ++runs; }, accent, width))
    {
        parent.resize(400, 200);
        button->move(20, 20);
        parent.show();
    }
};

TEST(RoundedButton, WidthFollowsTheCaptionOnlyWhenBuilt)
{
    EXPECT_EQ(Host("Continue").button->width(), 108); // 8 * 8 + 34 is below the minimum
    EXPECT_EQ(Host("12345678901234567890").button->width(), 194);
    EXPECT_EQ(Host("\u25C0 Previous").button->width(), 114); // characters, not bytes
    Host fixed("Short", false, 95);
    fixed.button->configure({.text = "A much longer caption than before"});
    EXPECT_EQ(fixed.button->width(), 95);
    EXPECT_EQ(fixed.button->height(), 38);
    EXPECT_EQ(fixed.button->text(), "A much longer caption than before");
}

TEST(RoundedButton, PressThenReleaseAnywhereRunsTheCommandOnce)
{
    Host host("Export", true);
    RoundedButton* button = host.button;
    EXPECT_EQ(button->face(), QColor("#4777ff"));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->face(), QColor("#355ed6"));
    EXPECT_EQ(host.runs, 0);
    // Qt hands the release to the pressed widget even far outside it.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(host.runs, 1);
    EXPECT_EQ(button->face(), QColor("#6690ff"));
    // A release without a press of its own runs nothing.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(host.runs, 1);
    // Only the left button counts.
    QTest::mousePress(button, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(host.runs, 1);
}

TEST(RoundedButton, DisabledButtonIgnoresPressesEvenIfEnabledBeforeTheRelease)
{
    Host host;
    RoundedButton* button = host.button;
    button->configure({.state = "disabled"});
    EXPECT_TRUE(button->disabled());
    EXPECT_EQ(button->face(), QColor("#30384d"));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->face(), QColor("#30384d"));
    button->configure({.state = "normal"});
    EXPECT_EQ(button->face(), QColor("#2b344b")); // enabling shows the resting look
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(host.runs, 0);

    // A press on the enabled button, disabled before the release, runs nothing either.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    button->configure({.state = "disabled"});
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(host.runs, 0);
}

TEST(RoundedButton, TabFocusedItShowsARingAndItsKeysPressIt)
{
    Host host;
    RoundedButton* button = host.button;
    host.parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.parent));
    // A click runs the command but leaves the focus where it was (the window gave the only
    // control the focus when it came up).
    button->clearFocus();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(host.runs, 1);
    EXPECT_FALSE(button->hasFocus());
    const QImage unfocused = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_NE(button->grab().toImage(), unfocused);

    struct Row {
        const char* what;
        std::function<void()> keys;
        int runs;
    };
    const Row table[] = {
        {"Space", [&] { QTest::keyClick(button, Qt::Key_Space); }, 1},
        {"Return", [&] { QTest::keyClick(button, Qt::Key_Return); }, 1},
        {"Enter", [&] { QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        {"Space held", [&] { QTest::keyPress(button, Qt::Key_Space); }, 0},
        {"Ctrl+Space", [&] { QTest::keyClick(button, Qt::Key_Space, Qt::ControlModifier); }, 0},
        {"A", [&] { QTest::keyClick(button, Qt::Key_A); }, 0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        host.runs = 0;
        r.keys();
        EXPECT_EQ(host.runs, r.runs);
        // Whatever was held is let go when the focus leaves: nothing runs later.
        button->clearFocus();
        QTest::keyRelease(button, Qt::Key_Space);
        EXPECT_EQ(host.runs, r.runs);
        button->setFocus(Qt::TabFocusReason);
    }

    // Disabled, it leaves the Tab order and its keys do nothing.
    host.runs = 0;
    button->configure({.state = "disabled"});
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(host.runs, 0);
    button->configure({.state = "normal"});
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
}

TEST(RoundedButton, PaintsItsCornersInTheParentsOwnBackgroundOrTheCardColour)
{
    QWidget filled; // a parent that fills its background, as the start-up gate does
    QPalette palette = filled.palette();
    palette.setColor(QPalette::Window, QColor("#0a1322"));
    filled.setPalette(palette);
    filled.setAutoFillBackground(true);
    QWidget plain; // a styled frame fills nothing of its own
    const struct {
        const char* name;
        QWidget* parent;
        const char* colour;
    } table[] = {{"filled", &filled, "#0a1322"}, {"plain", &plain, "#1b2030"}};
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        auto* button = new RoundedButton(r.parent, "Continue", {}, true, 130);
        EXPECT_EQ(button->background(), QColor(r.colour));
        const QImage shot = button->grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(r.colour));
        EXPECT_EQ(shot.pixelColor(65, 19), QColor("#4777ff"));
    }
}

TEST(RoundedButton, OutlineKeepsSidesStraightAndRoundsCornersByHalfTheRadius)
{
    const QPolygonF outline = RoundedButton::rounded_rect(1, 1, 107, 37, 10);
    EXPECT_EQ(outline.size(), 1 + 12 * 24);
    EXPECT_EQ(outline.first(), outline.last()); // closed
    const QRectF bounds = outline.boundingRect();
    EXPECT_DOUBLE_EQ(bounds.left(), 1);
    EXPECT_DOUBLE_EQ(bounds.top(), 1);
    EXPECT_DOUBLE_EQ(bounds.right(), 107);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 37);
    // The top-right corner curve starts 5 before the corner on the top side and ends 5 below
    // it on the right side; its middle sits a quarter of the way in from the corner.
    EXPECT_TRUE(outline.contains(QPointF(102, 1)));
    EXPECT_TRUE(outline.contains(QPointF(107, 6)));
    EXPECT_TRUE(outline.contains(QPointF(105.75, 2.25)));
    for (const QPointF& corner : {QPointF(1, 1), QPointF(107, 1), QPointF(107, 37), QPointF(1, 37)})
        EXPECT_FALSE(outline.contains(corner));
}

} // namespace
} // namespace vantelle
