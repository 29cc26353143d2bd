/*
 * Checks the main window's Terms of Use, Privacy Policy and About displays. RecordingWindow
 * overrides show_titled_message to record each message box's kind, title and text instead of
 * showing it. It also finds text windows and footer links among the window's children. The tests
 * check each text window's content, read-only box, close button and placement on screen, and that
 * every show call opens a new window. They compare the About text whole. Between steps,
 * process_events and explicit DeferredDelete flushes let the shows and the deletions that closes
 * post take effect before anything is checked.
 */
#include "app/link_label.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/rounded_button.h"
#include "app/text_window.h"
#include "base/constants.h"
#include "base/legal_texts.h"
#include "base/maker.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace vantelle {
namespace {

// The window with every message box recorded, title included, instead of shown.
class RecordingWindow : public Vantelle {
public:
    using Vantelle::MessageKind;

    // One entry per request, in order, as kind, title and text. The tests read the title with
    // std::get<1>.
    std::vector<std::tuple<MessageKind, QString, QString>> messages;

    // Lists only live TextWindow children, so a window already deleted after its close no longer
    // appears.
    QList<TextWindow*> text_windows() const { return findChildren<TextWindow*>(); }
    LinkLabel* link(const QString& text) const
    {
        // LinkLabel has no meta-object of its own, so findChildren would return every label.
        for (QLabel* label : findChildren<QLabel*>())
            if (auto* link = dynamic_cast<LinkLabel*>(label); link && link->text() == text)
                return link;
        // No label shows exactly this text.
        return nullptr;
    }

protected:
    // Records the message in place of a real box, so no modal dialog blocks the test.
    void show_titled_message(MessageKind kind, const QString& title, const QString& text) override
    {
        messages.emplace_back(kind, title, text);
    }
};

void process_events()
{
    // Several rounds let events posted while earlier ones are handled run as well, before the
    // checks.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

struct TextWindowCase {
    const char* title;
    // A pointer to the member function that opens this window, called as (window.*show)().
    void (Vantelle::*show)();
    std::string_view body;
};
const TextWindowCase TEXT_WINDOWS[] = {
    {"Terms of Use", &Vantelle::show_terms, TERMS_OF_USE_TEXT},
    {"Privacy Policy", &Vantelle::show_privacy, PRIVACY_POLICY_TEXT}};

TEST(InfoWindows, ShowTheirTextReadOnlyAndCloseWithTheButton)
{
    RecordingWindow window;
    ASSERT_TRUE(window.started());
    for (const TextWindowCase& c : TEXT_WINDOWS) {
        SCOPED_TRACE(c.title);
        (window.*c.show)();
        process_events();
        // Exactly one text window exists at a time here, because each loop pass closes and deletes
        // its own window.
        ASSERT_EQ(window.text_windows().size(), 1);
        // The QPointer turns null once the window is deleted, which the checks after the close
        // rely on.
        QPointer<TextWindow> shown = window.text_windows().front();
        EXPECT_TRUE(shown->isVisible() && shown->isWindow());
        EXPECT_EQ(shown->windowModality(), Qt::NonModal);
        EXPECT_EQ(shown->windowTitle(), c.title);
        EXPECT_EQ(shown->heading()->text(), c.title);
        EXPECT_EQ(shown->size(), QSize(720, 560));
        EXPECT_FALSE(shown->windowIcon().isNull());

        QPlainTextEdit* box = shown->text_box();
        EXPECT_EQ(box->toPlainText(), qt_text(c.body));
        EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Typing and a backspace leave the text as it was, which shows the box takes no edits.
        QTest::keyClicks(box, "typed");
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->toPlainText(), qt_text(c.body));

        RoundedButton* close = shown->close_button();
        EXPECT_EQ(close->text(), "Close");
        EXPECT_TRUE(close->accent());
        EXPECT_EQ(close->width(), 95);
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
        // Passes whether the window is already gone or only hidden.
        EXPECT_FALSE(shown && shown->isVisible());
        // Runs the deletion that the close posted. Only after this does the QPointer read null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(shown.isNull());
        // Closing the text window leaves the main window open.
        EXPECT_TRUE(window.isVisible());
    }
}

// Qt's offscreen screen is 800 x 800: a window placed so that the text window fits centred on
// it, and one so far right that centring would push the text window off the screen.
TEST(InfoWindows, OpenCentredOnTheWindowAndOnItsScreen)
{
    RecordingWindow window;
    // A normal window state lets setGeometry put the window exactly where each case says.
    window.setWindowState(Qt::WindowNoState);
    const QRect screen = window.screen()->availableGeometry();
    // At (−130, 40) the 1060 x 720 window has its centre at (400, 400), the centre of the 800 x
    // 800 screen. A 720 x 560 text window centred there spans 40 to 760 across and 120 to 680
    // down, so it fits. At (600, 300) the centre is at (1130, 660), and centring there would leave
    // the screen.
    for (const QPoint corner : {QPoint(-130, 40), QPoint(600, 300)}) {
        SCOPED_TRACE(corner.x());
        window.setGeometry(QRect(corner, QSize(1060, 720)));
        window.show_terms();
        process_events();
        ASSERT_EQ(window.text_windows().size(), 1);
        TextWindow* shown = window.text_windows().front();
        const QRect placed = shown->frameGeometry();
        // Both cases must keep the whole frame, title bar included, on the available screen area.
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        // Within the rounding of odd frame sizes.
        const QPoint off = placed.center() - window.frameGeometry().center();
        // Only the first case checks centring. The second must only stay on the screen.
        if (corner.x() < 0) {
            EXPECT_LE(off.manhattanLength(), 3) << off.x() << "," << off.y();
        }
        // Each case closes and deletes its window, so the next pass again finds exactly one.
        shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(InfoWindows, EveryCallOpensAnotherWindow)
{
    RecordingWindow window;
    window.show_terms();
    // Two calls with nothing processed in between still give two windows.
    window.show_terms();
    process_events();
    const QList<TextWindow*> shown = window.text_windows();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NE(shown[0], shown[1]);
    QPointer<TextWindow> first = shown[0];
    QTest::mouseClick(first->close_button(), Qt::LeftButton, {}, QPoint(10, 10));
    // Deletes only the closed window. The second stays listed and visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(window.text_windows().size(), 1);
    EXPECT_TRUE(window.text_windows().front()->isVisible());
}

TEST(InfoWindows, FooterLinksOpenTheirDisplays)
{
    RecordingWindow window;
    const struct {
        const char* link;
        const char* window_title; // nullptr: the About box
    } table[] = {{"Terms", "Terms of Use"}, {"Privacy", "Privacy Policy"}, {"About", nullptr}};
    for (const auto& r : table) {
        SCOPED_TRACE(r.link);
        LinkLabel* link = window.link(r.link);
        ASSERT_NE(link, nullptr);
        // Counts are taken before each click, so windows the earlier rows opened do not affect
        // this row.
        const qsizetype windows_before = window.text_windows().size();
        const std::size_t messages_before = window.messages.size();
        QTest::mouseClick(link, Qt::LeftButton);
        process_events();
        if (r.window_title) {
            ASSERT_EQ(window.text_windows().size(), windows_before + 1);
            EXPECT_EQ(window.text_windows().back()->windowTitle(), r.window_title);
            EXPECT_EQ(window.messages.size(), messages_before);
        } else {
            EXPECT_EQ(window.text_windows().size(), windows_before);
            ASSERT_EQ(window.messages.size(), messages_before + 1);
            // The title is the second element of the recorded tuple.
            EXPECT_EQ(std::get<1>(window.messages.back()), "About");
        }
    }
}

TEST(InfoWindows, AboutBoxListsNameVersionCreditsAndDisclaimer)
{
    RecordingWindow window;
    window.show_about();
    ASSERT_EQ(window.messages.size(), 1u);
    // show_about records its box at once, with no event processing needed.
    const auto& [kind, title, text] = window.messages.front();
    EXPECT_EQ(kind, RecordingWindow::MessageKind::Information);
    EXPECT_EQ(title, "About");
    // The credit constant is spliced into the expected text as it stands, so this line alone fixes
    // its opening words.
    EXPECT_TRUE(qt_text(CREATOR_CREDIT).startsWith("Created by "));
    EXPECT_EQ(text, "Vantelle\nVersion 1.2.23\n\n" + qt_text(CREATOR_CREDIT) + "\n" +
                        qt_text(MAKER_CREDIT_LINE) + "\n" + qt_text(MAKER_WEBSITE) +
                        "\n\nSecond Life is a trademark of Linden Research, Inc. Vantelle is an "
                        "independent third-party tool and is not affiliated with or endorsed by "
                        "Linden Research, Inc.");

    // Every other message box keeps the program's name as its title.
    window.export_assets();
    // With no source loaded, the export only asks for one. That gives a second message, titled
    // with the program's name.
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(std::get<1>(window.messages.back()), "Vantelle");
}

} // namespace
} // namespace vantelle
