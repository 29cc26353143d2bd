/*
 * Tests the start-up gate that comes before the main window: its fixed layout and placement on the
 * screen, the canvas items gate_canvas_items lays out, and its link actions. It also checks the
 * rule that Continue launches only once the progress animation has finished and the terms box is
 * ticked. Gates made here on their own are stepped by hand through tick, finish_loading and
 * launch, so timing matters only in the one timer test. The window tests install a driver with
 * Vantelle::set_startup_gate_driver, which runs on the modal gate before the Vantelle constructor
 * returns. GateDriverScope then puts accept_startup_gate back, so later windows get an accepting
 * gate again.
 */
#include "app/checkbox.h"
#include "app/gate_canvas.h"
#include "app/link_label.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "app/rounded_button.h"
#include "app/startup_gate.h"
#include "app/text_window.h"
#include "base/maker.h"
#include "gate_driving.h"
#include "studio/recent_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <tuple>

namespace vantelle {
namespace {

// A gate on its own, shown but not modal, its link actions counted and its animation stepped by
// hand.
struct Host {
    // Each link action bumps its own counter; counts are never reset, so LinksRunTheirActions
    // checks running totals.
    int terms = 0;
    int privacy = 0;
    int website = 0;
    StartupGate gate;

    explicit Host(const GatePictures& pictures = load_gate_pictures())
        : gate(nullptr, {[this] { ++terms; }, [this] { ++privacy; }, [this] { ++website; }},
               pictures)
    {
        // Shown without exec, so nothing blocks and the test calls the gate's steps itself.
        gate.show();
    }
};

// Reads the RoundedButton's own disabled flag, the state the gate sets on it.
bool continue_enabled(const StartupGate& gate) { return !gate.continue_button()->disabled(); }

void press_continue(StartupGate& gate)
{
    // (10, 10) lies inside the 130x38 button; a disabled button ignores the click, so this only
    // launches when Continue is enabled.
    QTest::mouseClick(gate.continue_button(), Qt::LeftButton, {}, QPoint(10, 10));
}

void process_events()
{
    // Three rounds, so events posted while handling the first round's events also run.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// Where a widget sits on the gate's canvas.
QRect on_gate(const QWidget* widget, const StartupGate& gate)
{
    // Maps the widget's top-left corner into gate coordinates and keeps its size.
    return QRect(widget->mapTo(&gate, QPoint(0, 0)), widget->size());
}

TEST(StartupGate, IsAFixedWindowWithItsControlsAtTheirPlaces)
{
    Host host;
    StartupGate& gate = host.gate;
    EXPECT_EQ(gate.windowTitle(), "Vantelle v1.2.23");
    EXPECT_TRUE(gate.isWindow());
    EXPECT_EQ(gate.size(), QSize(960, 620));
    // Equal minimum and maximum sizes leave the window no room to resize.
    EXPECT_EQ(gate.minimumSize(), gate.maximumSize());
    EXPECT_EQ(gate.canvas()->geometry(), QRect(0, 0, 960, 620));

    const struct {
        const char* name;
        QWidget* widget;
        bool west; // the point is the middle of the left side, otherwise the centre
        QPoint at;
    } table[] = {
        {"credit", gate.credit_frame(), true, {80, 485}},
        {"status", gate.status_label(), true, {78, 545}},
        {"progress", gate.progress_bar(), true, {78, 575}},
        {"terms box", gate.terms_box(), true, {520, 535}},
        {"links", gate.links_frame(), true, {520, 570}},
        {"continue", gate.continue_button(), false, {825, 560}},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        const QRect box = on_gate(r.widget, gate);
        // Continue is 130 by 38 with its centre at (825, 560), so its left edge is 760 and its top
        // is 541: the corner pixel the paint test samples.
        EXPECT_EQ(r.west ? box.left() : box.left() + box.width() / 2, r.at.x());
        EXPECT_EQ(box.top() + box.height() / 2, r.at.y());
        EXPECT_TRUE(r.widget->isVisible());
    }

    EXPECT_EQ(gate.credit_link()->text(), qt_text(MAKER_CREDIT_LINE));
    EXPECT_EQ(gate.status_label()->text(), "Loading assets...");
    EXPECT_EQ(gate.progress_bar()->width(), 430);
    EXPECT_EQ(gate.progress_bar()->maximum(), 100);
    EXPECT_EQ(gate.progress_bar()->value(), 0);
    EXPECT_EQ(gate.terms_box()->text(), "I agree to the Terms of Use");
    EXPECT_FALSE(gate.terms_box()->isChecked());
    EXPECT_EQ(gate.terms_link()->text(), "Terms");
    EXPECT_EQ(gate.privacy_link()->text(), "Privacy");
    for (const QLabel* link : {gate.credit_link(), gate.terms_link(), gate.privacy_link()})
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    RoundedButton* button = gate.continue_button();
    EXPECT_EQ(button->text(), "Continue");
    EXPECT_TRUE(button->accent());
    EXPECT_EQ(button->size(), QSize(130, 38));
    EXPECT_TRUE(button->disabled());
    // The button paints its corners in the gate's colour, so they match the window behind it.
    EXPECT_EQ(button->background(), QColor(GATE_BACKGROUND));
    EXPECT_FALSE(gate.accepted() || gate.progress_done() || gate.launched());
    // No tick is scheduled until start_animation is called.
    EXPECT_EQ(gate.pending_tick_ms(), std::nullopt);
}

TEST(StartupGate, IsCentredButNeverOffTheTopLeftOfTheScreen)
{
    const struct {
        QSize screen;
        QPoint at;
    } table[] = {{{1920, 1080}, {480, 230}}, {{1001, 701}, {20, 40}}, {{960, 620}, {0, 0}},
                 {{959, 619}, {0, 0}},       {{800, 1000}, {0, 190}}, {{1280, 600}, {160, 0}}};
    for (const auto& r : table) {
        SCOPED_TRACE(testing::Message() << r.screen.width() << "x" << r.screen.height());
        // The gate is 960x620: 1920x1080 gives ((1920-960)/2, (1080-620)/2) = (480, 230); 1001x701
        // gives (20, 40) by integer halving. A side smaller than the gate would give a negative
        // offset, which is held at 0, as 800 wide gives x 0.
        EXPECT_EQ(StartupGate::position_on(r.screen), r.at);
    }
}

TEST(GateCanvas, PanelsAndGridAtTheirCoordinates)
{
    const std::vector<GateCanvasItem> items = gate_canvas_items({});
    const struct {
        QRectF corners;
        double radius;
        const char *fill, *outline;
        int width;
    } panels[] = {{QRectF(QPointF(10, 10), QPointF(950, 610)), 22, "#0c1628", "#263a5a", 2},
                  {QRectF(QPointF(28, 28), QPointF(932, 500)), 20, "#0b1424", "#142845", 1},
                  {QRectF(QPointF(28, 510), QPointF(932, 592)), 18, "#0c1729", "#263a5a", 1}};
    // Greater than the panel count, because the grid lines follow the panels.
    ASSERT_GT(items.size(), std::size(panels));
    for (std::size_t i = 0; i < std::size(panels); ++i) {
        SCOPED_TRACE(testing::Message() << "panel " << i);
        const auto* panel = std::get_if<GatePanel>(&items[i]);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->corners, panels[i].corners);
        EXPECT_EQ(panel->radius, panels[i].radius);
        EXPECT_EQ(panel->fill, QColor(panels[i].fill));
        EXPECT_EQ(panel->outline, QColor(panels[i].outline));
        EXPECT_EQ(panel->outline_width, panels[i].width);
    }

    // The grid follows the panels, under everything else: 19 lines down, then 10 across.
    std::vector<QLineF> expected;
    // x runs 28, 76, ..., 892 (19 lines) and y runs 28, 76, ..., 460 (10 lines), each 48 apart.
    for (int x = 28; x <= 892; x += 48)
        expected.emplace_back(x, 28, x, 500);
    for (int y = 28; y <= 460; y += 48)
        expected.emplace_back(28, y, 932, y);
    ASSERT_EQ(expected.size(), 29u);
    std::vector<QLineF> lines;
    for (std::size_t i = std::size(panels); i < items.size(); ++i)
        if (const auto* line = std::get_if<GateLine>(&items[i])) {
            // Each line found must sit right after the previous one, so nothing is drawn in
            // between the grid lines.
            EXPECT_EQ(i, std::size(panels) + lines.size());
            EXPECT_EQ(line->colour, QColor("#132641"));
            lines.push_back(line->line);
        }
    EXPECT_EQ(lines, expected);
}

TEST(GateCanvas, WordmarkSpellsTheNameAboveTheTagline)
{
    std::vector<GateText> texts;
    for (const GateCanvasItem& item : gate_canvas_items(load_gate_pictures()))
        if (const auto* text = std::get_if<GateText>(&item))
            texts.push_back(*text);
    const struct {
        QPointF anchor;
        const char* colour;
        int points;
    } table[] = {{{78, 118}, "#5d8dff", 72},
                 {{218, 118}, "#f5f7ff", 72},
                 {{78, 198}, "#f5f7ff", 45},
                 {{82, 265}, "#80b8ff", 18}};
    ASSERT_EQ(texts.size(), std::size(table));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].text.toStdString());
        EXPECT_EQ(texts[i].anchor, table[i].anchor);
        EXPECT_TRUE(texts[i].west);
        EXPECT_EQ(texts[i].colour, QColor(table[i].colour));
        EXPECT_EQ(texts[i].font.family(), "Segoe UI");
        EXPECT_EQ(texts[i].font.pointSize(), table[i].points);
        EXPECT_TRUE(texts[i].font.bold());
    }
    // The name is split over three texts; the first two share the line at y 118 in different
    // colours.
    EXPECT_EQ(texts[0].text + texts[1].text + texts[2].text, "Vantelle");
    EXPECT_EQ(texts[3].text, "Create animated textures\nfor Second Life.");
    // The first line's two texts do not run into each other.
    EXPECT_LE(text_item_bounds(texts[0]).right(), 218);
}

TEST(GateCanvas, PicturesShrinkIntoTheirBoxesOrGiveWayToText)
{
    const auto picture_of = [](QSize size) {
        // An empty size gives a null image, standing for a missing picture.
        if (size.isEmpty())
            return QImage();
        QImage picture(size, QImage::Format_RGBA8888);
        picture.fill(Qt::red);
        return picture;
    };
    const struct {
        QSize icon, logo; // empty: no picture
        QSize icon_drawn; // empty: the star instead
        QSize logo_drawn; // empty: the maker's name instead
    } table[] = {{{256, 256}, {640, 200}, {256, 256}, {155, 48}},
                 {{690, 400}, {}, {345, 200}, {}},
                 {{}, {100, 50}, {}, {100, 50}},
                 {{}, {}, {}, {}}};
    for (const auto& r : table) {
        SCOPED_TRACE(testing::Message()
                     << "icon " << r.icon.width() << ", logo " << r.logo.width());
        const std::vector<GateCanvasItem> items =
            gate_canvas_items({picture_of(r.icon), picture_of(r.logo)});
        // Panels and grid come first; the icon, then the logo, right after them.
        ASSERT_GE(items.size(), 34u);
        // Index 32 is 3 panels plus 29 grid lines; the logo follows at 33.
        const GateCanvasItem& icon = items[32];
        const GateCanvasItem& logo = items[33];
        if (!r.icon_drawn.isEmpty()) {
            const auto* drawn = std::get_if<GatePicture>(&icon);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->centre, QPointF(695, 225));
            EXPECT_EQ(drawn->picture.size(), r.icon_drawn);
        } else {
            const auto* star = std::get_if<GateText>(&icon);
            ASSERT_NE(star, nullptr);
            EXPECT_EQ(star->text, "\u2726");
            EXPECT_EQ(star->anchor, QPointF(695, 225));
            EXPECT_FALSE(star->west);
            EXPECT_EQ(star->colour, QColor("#fff7b0"));
            EXPECT_EQ(star->font.pointSize(), 80);
            EXPECT_TRUE(star->font.bold());
        }
        if (!r.logo_drawn.isEmpty()) {
            const auto* drawn = std::get_if<GatePicture>(&logo);
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->centre, QPointF(142, 395));
            EXPECT_EQ(drawn->picture.size(), r.logo_drawn);
        } else {
            const auto* name = std::get_if<GateText>(&logo);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text, "HARROW\nLARK");
            EXPECT_EQ(name->anchor, QPointF(86, 392));
            EXPECT_TRUE(name->west);
            EXPECT_EQ(name->colour, QColor("#f5f7ff"));
            EXPECT_EQ(name->font.pointSize(), 24);
            EXPECT_TRUE(name->font.bold());
        }
    }
}

TEST(StartupGate, PaintsItsPanelsGridAndButtonCorners)
{
    Host host;
    const QImage shot = host.gate.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(960, 620));
    const struct {
        QPoint at;
        const char* colour;
    } table[] = {
        {{3, 3}, "#0a1322"},     // the window, outside every panel
        {{18, 300}, "#0c1628"},  // the outer panel
        {{50, 300}, "#0b1424"},  // the upper panel between two grid lines
        {{76, 300}, "#132641"},  // a grid line
        {{300, 460}, "#132641"}, // the last line across
        {{300, 520}, "#0c1729"}, // the lower panel
        {{760, 541}, "#0a1322"}, // the corner of Continue takes the window's colour
    };
    for (const auto& r : table) {
        SCOPED_TRACE(testing::Message() << r.at.x() << ", " << r.at.y());
        // A pixel off by one in the layout shows up here as the wrong panel or grid colour.
        EXPECT_EQ(shot.pixelColor(r.at), QColor(r.colour));
    }
}

TEST(StartupGate, ContinueWaitsForTheAnimationAndTheBox)
{
    Host host;
    StartupGate& gate = host.gate;
    // The first tick leaves the bar at 0; each later tick adds 2, so 49 more reach 98 and the 51st
    // reaches 100.
    gate.tick();
    EXPECT_EQ(gate.progress_bar()->value(), 0);
    // Ticking the box while loading enables nothing.
    QTest::mouseClick(gate.terms_box(), Qt::LeftButton);
    // The box records acceptance even while loading, though Continue stays disabled.
    EXPECT_TRUE(gate.accepted());
    for (int value = 2; value < 100; value += 2) {
        gate.tick();
        ASSERT_EQ(gate.progress_bar()->value(), value);
        ASSERT_FALSE(gate.progress_done());
        ASSERT_FALSE(continue_enabled(gate));
    }
    // A press at 98 neither launches nor changes the status text.
    press_continue(gate);
    EXPECT_FALSE(gate.launched());
    EXPECT_EQ(gate.status_label()->text(), "Loading assets...");

    // The step that reaches 100 finishes the animation and enables Continue at once.
    gate.tick();
    EXPECT_EQ(gate.progress_bar()->value(), 100);
    EXPECT_TRUE(gate.progress_done());
    EXPECT_EQ(gate.status_label()->text(), "Ready to launch.");
    EXPECT_TRUE(continue_enabled(gate));
    // Ticks after the end keep the bar at 100.
    gate.tick();
    EXPECT_EQ(gate.progress_bar()->value(), 100);

    // Unticking disables Continue again, and a press then does nothing.
    QTest::mouseClick(gate.terms_box(), Qt::LeftButton);
    EXPECT_FALSE(gate.accepted());
    EXPECT_FALSE(continue_enabled(gate));
    press_continue(gate);
    EXPECT_FALSE(gate.launched());
    EXPECT_TRUE(gate.isVisible());
    // The launch step checks the state itself, not only through the disabled button.
    gate.launch();
    EXPECT_FALSE(gate.launched());

    QTest::mouseClick(gate.terms_box(), Qt::LeftButton);
    EXPECT_TRUE(continue_enabled(gate));
    press_continue(gate);
    EXPECT_TRUE(gate.launched());
    // Launching hides the gate.
    EXPECT_FALSE(gate.isVisible());
}

TEST(StartupGate, ReadyGateWaitsForTheBox)
{
    Host host;
    StartupGate& gate = host.gate;
    // finish_loading jumps straight to the finished state without ticking.
    gate.finish_loading();
    EXPECT_TRUE(gate.progress_done());
    EXPECT_FALSE(continue_enabled(gate));
    press_continue(gate);
    EXPECT_FALSE(gate.launched());
    // Setting the box from code enables Continue too, so the gate follows the box's state, not
    // only clicks.
    gate.terms_box()->setChecked(true);
    EXPECT_TRUE(continue_enabled(gate));
}

TEST(StartupGate, AnimationStartsAfter150MsThenStepsEvery18Ms)
{
    {
        Host host;
        StartupGate& gate = host.gate;
        gate.start_animation();
        // The first tick waits 150 ms, and each tick after it asks for the next in 18 ms.
        EXPECT_EQ(gate.pending_tick_ms(), 150);
        gate.tick();
        EXPECT_EQ(gate.pending_tick_ms(), 18);
        gate.finish_loading();
        // Once loading finishes, no further tick is pending.
        EXPECT_EQ(gate.pending_tick_ms(), std::nullopt);
    }
    {
        // A gate closed while loading animates no further.
        Host host;
        host.gate.start_animation();
        host.gate.close();
        // Closing the gate drops its pending tick.
        EXPECT_EQ(host.gate.pending_tick_ms(), std::nullopt);
    }
    // Left to its timers, the bar takes 150 ms and 50 steps of 18 ms to reach 100.
    Host host;
    QElapsedTimer clock;
    clock.start();
    host.gate.start_animation();
    // Waits up to 10 s while processing events, so the real timers drive the ticks.
    QTRY_VERIFY_WITH_TIMEOUT(host.gate.progress_done(), 10000);
    // Only a lower bound: 150 + 50 * 18 = 1050 ms, since a timer never fires early.
    EXPECT_GE(clock.elapsed(), 150 + 50 * 18);
    EXPECT_EQ(host.gate.progress_bar()->value(), 100);
    EXPECT_EQ(host.gate.status_label()->text(), "Ready to launch.");
}

TEST(StartupGate, LinksRunTheirActions)
{
    Host host;
    const struct {
        const char* name;
        LinkLabel* link;
        int terms, privacy, website;
    } table[] = {{"terms", host.gate.terms_link(), 1, 0, 0},
                 {"privacy", host.gate.privacy_link(), 1, 1, 0},
                 {"credit", host.gate.credit_link(), 1, 1, 1}};
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        // Each click adds one to its own counter, so the table's totals grow row by row.
        QTest::mouseClick(r.link, Qt::LeftButton);
        EXPECT_EQ(std::tuple(host.terms, host.privacy, host.website),
                  std::tuple(r.terms, r.privacy, r.website));
    }
    // Following a link leaves the gate open.
    EXPECT_TRUE(host.gate.isVisible());
}

// Answers the gates of the windows made in one test in its own way, then lets the following
// tests' gates accept again. A gate the answer left open (a failed assertion returns early) is
// closed, so the window's wait ends and the test reports rather than hangs.
class GateDriverScope {
public:
    explicit GateDriverScope(Vantelle::GateDriver driver)
    {
        // Every window built while the scope lives runs this wrapper on its gate.
        Vantelle::set_startup_gate_driver([driver = std::move(driver)](StartupGate& gate) {
            driver(gate);
            // Closing a gate the driver left open lets the window's wait end.
            if (gate.isVisible())
                gate.close();
        });
    }
    // Restores the accepting driver even when the test body fails early.
    ~GateDriverScope() { Vantelle::set_startup_gate_driver(accept_startup_gate); }
    GateDriverScope(const GateDriverScope&) = delete;
    GateDriverScope& operator=(const GateDriverScope&) = delete;
};

std::optional<std::string> file_text(const std::filesystem::path& path)
{
    // Opened in binary so the text compares byte for byte.
    std::ifstream in(path, std::ios::binary);
    // A missing file gives nullopt, so a file created by the window also counts as a change.
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StartupGateInWindow, ClosingItAnyOtherWayBuildsAndWritesNothing)
{
    const struct {
        const char* name;
        void (*answer)(StartupGate& gate);
    } table[] = {
        {"at once", [](StartupGate& gate) { gate.close(); }},
        {"box ticked while loading",
         [](StartupGate& gate) {
             gate.tick();
             gate.terms_box()->setChecked(true);
             gate.close();
         }},
        {"ready and accepted",
         [](StartupGate& gate) {
             gate.finish_loading();
             gate.terms_box()->setChecked(true);
             EXPECT_TRUE(continue_enabled(gate));
             gate.close();
         }},
    };
    // Comparing this file before and after each row shows that a gate closed without launching
    // writes nothing to it.
    const std::filesystem::path recent = recent_files_path();
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        const std::optional<std::string> recent_before = file_text(recent);
        bool answered = false;
        // Made once per row; it is destroyed after that row's window, so the next row installs its
        // own driver.
        const GateDriverScope scope([&](StartupGate& gate) {
            answered = true;
            EXPECT_TRUE(gate.isVisible());
            r.answer(gate);
        });
        // The constructor runs the driver on the gate and returns only after the gate has closed.
        Vantelle window;
        EXPECT_TRUE(answered);
        EXPECT_FALSE(window.started());
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.centralWidget(), nullptr);
        EXPECT_EQ(window.findChild<QMenuBar*>(), nullptr);
        EXPECT_EQ(window.findChild<StartupGate*>(), nullptr);
        EXPECT_EQ(file_text(recent), recent_before);
    }
}

TEST(StartupGateInWindow, ContinueBuildsAndShowsTheMaximizedWindow)
{
    bool answered = false;
    const GateDriverScope scope([&](StartupGate& gate) {
        answered = true;
        EXPECT_TRUE(gate.isVisible());
        // While its driver runs, the gate is the modal widget that holds input.
        EXPECT_EQ(QApplication::activeModalWidget(), &gate);
        EXPECT_FALSE(gate.windowIcon().isNull());
        // The gate's parent is the main window, still hidden and without a central widget.
        auto* owner = qobject_cast<Vantelle*>(gate.parentWidget());
        ASSERT_NE(owner, nullptr);
        EXPECT_FALSE(owner->isVisible());
        EXPECT_EQ(owner->centralWidget(), nullptr);
        // The main window's maximize request comes due while the gate waits.
        QTest::qWait(300);
        accept_startup_gate(gate);
    });
    Vantelle window;
    EXPECT_TRUE(answered);
    EXPECT_TRUE(window.started());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_NE(window.centralWidget(), nullptr);
    EXPECT_NE(window.findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(window.findChild<StartupGate*>(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

std::vector<TextWindow*> open_text_windows()
{
    std::vector<TextWindow*> open;
    // topLevelWidgets includes hidden windows, so only visible ones are kept.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TextWindow*>(widget); window && window->isVisible())
            open.push_back(window);
    return open;
}

TEST(StartupGateInWindow, TermsAndPrivacyOpenAndWorkWhileTheGateHoldsInput)
{
    const GateDriverScope scope([](StartupGate& gate) {
        QTest::mouseClick(gate.terms_link(), Qt::LeftButton);
        // Lets the new window be shown before the windows are counted.
        process_events();
        const std::vector<TextWindow*> opened = open_text_windows();
        ASSERT_EQ(opened.size(), 1u);
        // QPointer turns null if closing deletes the window, which the check below allows.
        QPointer<TextWindow> terms = opened.front();
        EXPECT_EQ(terms->windowTitle(), "Terms of Use");
        EXPECT_EQ(QApplication::activeModalWidget(), &gate);
        // A click through the window system, where the modal gate drops input for every window
        // but its own.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(terms));
        // The click goes to the window handle, so the button's point is mapped into the text
        // window's coordinates.
        QTest::mouseClick(terms->windowHandle(), Qt::LeftButton, {},
                          terms->close_button()->mapTo(terms, QPoint(10, 10)));
        // Closed either by deletion or by hiding, the terms window no longer shows.
        EXPECT_TRUE(!terms || !terms->isVisible());
        EXPECT_TRUE(gate.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &gate);

        QTest::mouseClick(gate.privacy_link(), Qt::LeftButton);
        process_events();
        // The privacy window is still open when the gate accepts.
        accept_startup_gate(gate);
    });
    Vantelle window;
    ASSERT_TRUE(window.started());
    // The window opened from the gate outlives it, now the main window's own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::vector<TextWindow*> open = open_text_windows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front()->windowTitle(), "Privacy Policy");
    // The privacy window now belongs to the main window.
    EXPECT_EQ(open.front()->parentWidget(), &window);
}

} // namespace
} // namespace vantelle
