/*
 * Drives crop editing on the preview canvas through synthetic mouse and key events, then checks
 * the crop box in the studio, the estimate's last line and the outline the canvas draws.
 * run_gestures replays a table of press, drag and release steps, each from its own starting box.
 * Each test loads the sample GIF and settles before any mouse input, so image_draw_info holds the
 * fitted frame that CanvasMouse maps through. The undo test opens the crop menu through a real
 * context-menu event and walks undo and redo both by keys and by the menu's actions.
 */
#include "canvas_mouse.h"
#include "scripted_window.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vantelle {
namespace {

// The box over the whole 96 x 96 sample frame, which is what a reset restores and what a fresh
// load starts with.
const CropBox WHOLE{0, 0, 96, 96}; // the sample's frame: grab margin 8

// Builds the estimate's last line for a box: {20, 20, 70, 70} gives "Crop box: L20 T20 R70 B70".
// Callers compare with endsWith, so the lines above it do not matter.
QString crop_line(const CropBox& b)
{
    return QString("Crop box: L%1 T%2 R%3 B%4").arg(b.left).arg(b.top).arg(b.right).arg(b.bottom);
}

struct Gesture {
    const char* what;
    CropBox before;
    QPoint press;
    Qt::KeyboardModifiers modifiers;
    // An empty list makes the gesture a plain click, released where it was pressed.
    std::vector<QPoint> drags;
    CropBox after; // once released
};

// Sets each gesture's box, drives it with real mouse events on the canvas and checks the box
// it leaves, drawn and in the estimate.
void run_gestures(ScriptedWindow& window, const CanvasMouse& mouse,
                  const std::vector<Gesture>& gestures)
{
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        // Every gesture starts from its own box, so the table's order has no effect on any result.
        window.set_crop_box(g.before);
        ASSERT_EQ(window.studio().crop_box, g.before);
        mouse.press(g.press, g.modifiers);
        for (const QPoint& p : g.drags)
            mouse.drag(p);
        mouse.release(g.drags.empty() ? g.press : g.drags.back());
        // The studio's box is checked before settle because the release sets it at once. Only the
        // estimate waits for idle time.
        EXPECT_EQ(window.studio().crop_box, g.after);
        // The estimate runs later, so its label can be read only after settle.
        settle(window);
        EXPECT_TRUE(window.estimate_label->text().endsWith(crop_line(g.after)))
            << window.estimate_label->text().toStdString();
        const ImageDrawInfo& d = window.image_draw_info;
        ASSERT_TRUE(window.preview_canvas->crop_outline().has_value());
        // Only the top-left corner is compared. An image pixel maps to the canvas as x0 + left ×
        // scale and y0 + top × scale.
        EXPECT_EQ(window.preview_canvas->crop_outline()->topLeft(),
                  QPointF(d.x0 + g.after.left * d.scale, d.y0 + g.after.top * d.scale));
    }
}

TEST(CropEditing, AShiftDragDrawsANewBoxWhateverIsUnderThePress)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    const CanvasMouse mouse(window);
    const CropBox box{20, 20, 70, 70};
    // Worked cases from the table. Without Shift, a press at (40, 50) inside {20, 20, 70, 70},
    // dragged to (60, 30), moves the box by (+20, −20) to {40, 0, 90, 50}. With Shift, a drag past
    // the corner to (−20, 130) is clamped to the frame, giving {0, 45, 21, 96}. A Shift click
    // gives the 2 x 2 box {50, 50, 52, 52}. On a whole-frame box, a press at x = 4 lies within the
    // margin of the left edge, so that edge follows the drag to 30.
    run_gestures(window, mouse,
                 {
                     {"Shift inside the box, up and right",
                      box,
                      mouse.at(40, 50),
                      Qt::ShiftModifier,
                      {mouse.at(50, 45), mouse.at(60, 30)},
                      {40, 30, 60, 50}},
                     {"Shift on an edge, past the frame's corner",
                      box,
                      mouse.at(21, 45),
                      Qt::ShiftModifier,
                      {mouse.at(-20, 130)},
                      {0, 45, 21, 96}},
                     {"Shift on a corner",
                      box,
                      mouse.at(70, 70),
                      Qt::ShiftModifier,
                      {mouse.at(80, 90)},
                      {70, 70, 80, 90}},
                     {"a Shift click is the smallest box",
                      box,
                      mouse.at(50, 50),
                      Qt::ShiftModifier,
                      {},
                      {50, 50, 52, 52}},
                     {"without Shift the same press moves the box",
                      box,
                      mouse.at(40, 50),
                      Qt::NoModifier,
                      {mouse.at(60, 30)},
                      {40, 0, 90, 50}},
                     {"Shift inside a whole-frame box",
                      WHOLE,
                      mouse.at(60, 40),
                      Qt::ShiftModifier,
                      {mouse.at(30, 70)},
                      {30, 40, 60, 70}},
                     {"without Shift a whole-frame box resizes from its edge",
                      WHOLE,
                      mouse.at(4, 40),
                      Qt::NoModifier,
                      {mouse.at(30, 70)},
                      {30, 0, 96, 96}},
                 });

    // The pointer says so before the press.
    window.set_crop_box(box);
    // Hovering at the same spot, with Shift shows the drawing cross and without it shows the move
    // cursor.
    mouse.hover(mouse.at(45, 45), Qt::ShiftModifier);
    EXPECT_EQ(window.preview_canvas->cursor().shape(), Qt::CrossCursor);
    mouse.hover(mouse.at(45, 45));
    EXPECT_EQ(window.preview_canvas->cursor().shape(), Qt::SizeAllCursor);
}

// The preview's right-click menu, popped up as a right click on the canvas does.
QMenu& open_crop_menu(Vantelle& window)
{
    QWidget* canvas = window.preview_canvas;
    // The canvas centre, in canvas coordinates. mapToGlobal supplies the screen position that a
    // real right click would carry.
    const QPoint p(canvas->width() / 2, canvas->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, canvas->mapToGlobal(p));
    QCoreApplication::sendEvent(canvas, &event);
    // Returns the window's own crop_menu rather than anything built here. The caller checks that
    // the event made it visible.
    return *window.crop_menu;
}

// Matches by the start of the label, so the caller need not give the whole text. Returns nullptr
// when no action matches.
QAction* menu_action(const QMenu& menu, const QString& starts_with)
{
    for (QAction* action : menu.actions())
        if (action->text().startsWith(starts_with))
            return action;
    return nullptr;
}

TEST(CropEditing, UndoAndRedoStepThroughDragsAndResetsOfOneSource)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    const CanvasMouse mouse(window);
    // Each key press is followed by settle, so the estimate label is current when the loop below
    // reads it.
    const auto key = [&](QWidget* to, Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(to, k, modifiers);
        settle(window);
    };
    const auto drag = [&](QPoint from, QPoint to,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse.press(from, modifiers);
        mouse.drag(to);
        mouse.release(to);
    };
    const CropBox a{40, 40, 60, 60};
    const CropBox b{40, 40, 80, 60};
    // The Shift drag from pixel 40 to 60 draws a = {40, 40, 60, 60}, the first undo step.
    drag(mouse.at(40, 40), mouse.at(60, 60), Qt::ShiftModifier);
    ASSERT_EQ(window.studio().crop_box, a);
    // A click inside moves nothing: no step of its own.
    drag(mouse.at(50, 50), mouse.at(50, 50));
    // Grows the box to b. Undo must step back to a, because the click before it recorded no step.
    drag(mouse.at(60, 60), mouse.at(80, 70));
    ASSERT_EQ(window.studio().crop_box, b);

    QMenu& menu = open_crop_menu(window);
    ASSERT_TRUE(menu.isVisible());
    QAction* reset = menu_action(menu, "Reset crop");
    QAction* undo = menu_action(menu, "Undo crop change");
    QAction* redo = menu_action(menu, "Redo crop change");
    ASSERT_TRUE(reset && undo && redo);
    // After the two drags there is something to undo, but nothing has been undone yet, so there is
    // nothing to redo.
    EXPECT_TRUE(reset->isEnabled());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // The reset is a step of its own, so undo can take the box back from WHOLE to b.
    reset->trigger();
    menu.hide();
    EXPECT_EQ(window.studio().crop_box, WHOLE);

    QWidget* canvas = window.preview_canvas;
    // The history is WHOLE, a, b, then WHOLE from the reset. Undo walks back through b, a and
    // WHOLE, then stays at WHOLE. Ctrl+Shift+Z and Ctrl+Y both redo, forward through a and b.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        CropBox box;
    } steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, b},
        {Qt::Key_Z, Qt::ControlModifier, a},
        {Qt::Key_Z, Qt::ControlModifier, WHOLE},
        {Qt::Key_Z, Qt::ControlModifier, WHOLE}, // nothing older
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, a},
        {Qt::Key_Y, Qt::ControlModifier, b},
    };
    for (const auto& s : steps) {
        key(canvas, s.key, s.modifiers);
        EXPECT_EQ(window.studio().crop_box, s.box);
        EXPECT_TRUE(window.estimate_label->text().endsWith(crop_line(s.box)));
    }
    // Ctrl+Z in a text box undoes the typing there and leaves the crop alone.
    key(window.spin_at(3), Qt::Key_Z, Qt::ControlModifier);
    // The crop is still b, the box the last redo in the table left.
    EXPECT_EQ(window.studio().crop_box, b);
    // The menu's undo is the same step back; a drag after it drops the redo.
    open_crop_menu(window);
    // The test reuses the action pointers it found earlier with this new pop-up of the same
    // crop_menu. Redo is still enabled because the reset remains ahead of b.
    EXPECT_TRUE(redo->isEnabled());
    undo->trigger();
    menu.hide();
    EXPECT_EQ(window.studio().crop_box, a);
    // Starting from a after the undo, the drag moves the box 5 pixels right to {45, 40, 65, 60}.
    // This new step drops the redo, so the Ctrl+Y below changes nothing.
    drag(mouse.at(50, 50), mouse.at(55, 50));
    EXPECT_EQ(window.studio().crop_box, (CropBox{45, 40, 65, 60}));
    key(canvas, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(window.studio().crop_box, (CropBox{45, 40, 65, 60}));

    // A new source starts with nothing to undo.
    window.load_source(SAMPLE_GIF);
    settle(window);
    // A load restores the whole-frame box, without recording it as a step.
    ASSERT_EQ(window.studio().crop_box, WHOLE);
    key(canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.studio().crop_box, WHOLE);
    open_crop_menu(window);
    // With the box at WHOLE and no history, reset, undo and redo are all disabled.
    EXPECT_FALSE(reset->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    menu.hide();
}

} // namespace
} // namespace vantelle
