// The window at small and large sizes and display scales: every control in reach, the preview
// fitted to the room it has, the settings panel scrolled by the wheel and the focus, and put
// back after work scrolled it.
#include "app/link_label.h"
#include "app/main_window.h"
#include "app/rounded_button.h"
#include "preview/preview_canvas.h"
#include "scripted_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

namespace vantelle {
namespace {

QScrollArea* column(const Vantelle& window, const char* name)
{
    return window.findChild<QScrollArea*>(name);
}

// Where a widget lies in another's coordinates.
QRect rect_in(const QWidget* widget, const QWidget* ancestor)
{
    return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
}

// The controls a user works with, as shown now.
std::vector<QWidget*> visible_controls(const Vantelle& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool control =
            dynamic_cast<RoundedButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
            qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QProgressBar*>(widget) || dynamic_cast<LinkLabel*>(widget) ||
            widget == window.preview_canvas;
        if (control && widget->isVisibleTo(&window))
            controls.push_back(widget);
    }
    return controls;
}

void wheel_over(QWidget* widget, int delta)
{
    QWheelEvent turn(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &turn);
}

// A display scale is played by a window of size / scale, as the scaled screen measures it, with
// the smallest size the window takes at that scale; fonts keep their points.
void show_at(Vantelle& window, QSize size, double scale)
{
    // The window's own request to be maximized comes due first, or it would undo the size.
    QTest::qWait(300);
    window.setWindowState(Qt::WindowNoState);
    window.setMinimumSize(Vantelle::minimum_window_size(scale));
    window.resize(QSize(qRound(size.width() / scale), qRound(size.height() / scale)));
    settle(window);
}

TEST(WindowLayout, EveryControlIsInReachAtEverySizeAndScale)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    window.set_crop_box({0, 0, 96, 96}); // the handles sit on the frame's corners
    const QScrollArea* card = column(window, "card_column");
    const QScrollArea* panel = column(window, "settings_panel");
    ASSERT_TRUE(card && panel);
    struct Row {
        QSize size;
        double scale;
        bool card_fits; // the card shows whole, without scrolling
    };
    const Row table[] = {
        {{1060, 720}, 1, true},     {{1220, 820}, 1, true},     {{1600, 1000}, 1, true},
        {{1060, 720}, 1.25, false}, {{1220, 820}, 1.25, false}, {{1600, 1000}, 1.25, true},
        {{1060, 720}, 1.5, false},  {{1220, 820}, 1.5, false},  {{1600, 1000}, 1.5, true},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.size.width() << "x" << r.size.height() << " at "
                                        << r.scale * 100 << " %");
        show_at(window, r.size, r.scale);
        const QRect inside = window.rect();
        ASSERT_EQ(window.size(),
                  QSize(qRound(r.size.width() / r.scale), qRound(r.size.height() / r.scale)));
        for (const QScrollArea* area : {card, panel}) {
            // Both columns show whole; what does not fit in one scrolls inside it.
            ASSERT_TRUE(inside.contains(rect_in(area, &window)));
            EXPECT_EQ(area->widget()->width(), area->viewport()->width());
        }
        EXPECT_EQ(card->verticalScrollBar()->maximum() == 0, r.card_fits);
        for (QWidget* control : visible_controls(window)) {
            SCOPED_TRACE(dynamic_cast<RoundedButton*>(control)
                             ? dynamic_cast<RoundedButton*>(control)->text().toStdString()
                             : control->metaObject()->className());
            const QScrollArea* holder = card->widget()->isAncestorOf(control) ? card : panel;
            ASSERT_TRUE(holder->widget()->isAncestorOf(control));
            // Within the column's full height and within its view's width: scrolling reaches
            // it, and nothing is cut at the right.
            const QRect at = rect_in(control, holder->widget());
            EXPECT_TRUE(holder->widget()->rect().contains(at)) << at.x() << "," << at.y();
            EXPECT_LE(at.right(), holder->viewport()->width() - 1);
            if (holder == card && r.card_fits) {
                EXPECT_TRUE(inside.contains(rect_in(control, &window)));
            }
        }
        // The preview gives up height first, down to its smallest, and grows on a large screen;
        // the frame and the crop box's corner handles fit inside it.
        const QWidget* canvas = window.preview_canvas;
        EXPECT_GE(canvas->height(), MIN_PREVIEW_SIDE);
        EXPECT_GE(canvas->width(), MIN_PREVIEW_SIDE);
        const ImageDrawInfo& d = window.image_draw_info;
        EXPECT_EQ(d, fit_preview({96, 96}, {canvas->width(), canvas->height()}));
        EXPECT_GE(d.x0, 0);
        EXPECT_GE(d.y0, 0);
        EXPECT_LE(d.x0 + d.disp_w, canvas->width());
        EXPECT_LE(d.y0 + d.disp_h, canvas->height());
        ASSERT_TRUE(window.preview_canvas->crop_outline().has_value());
        const QRectF box = *window.preview_canvas->crop_outline();
        EXPECT_TRUE(QRectF(canvas->rect()).contains(box));
        const std::vector<QRectF> handles = window.preview_canvas->crop_handles();
        ASSERT_EQ(handles.size(), 2u);
        for (const auto& [handle, corner] :
             {std::pair(handles[0], box.topLeft()), std::pair(handles[1], box.bottomRight())}) {
            EXPECT_TRUE(QRectF(canvas->rect()).contains(handle));
            EXPECT_TRUE(handle.contains(corner));
        }
        if (r.size == QSize(1600, 1000) && r.scale == 1) {
            EXPECT_GT(canvas->height(), 382);
        }
    }
}

TEST(WindowLayout, TheWheelAndTheFocusScrollTheSettingsPanel)
{
    ScriptedWindow window;
    settle(window);
    show_at(window, {1060, 720}, 1);
    QApplication::setActiveWindow(&window);
    QScrollBar* bar = column(window, "settings_panel")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel fits; make the window smaller";

    // Over the panel between its controls (where a wheel over a heading ends up) and over a box
    // or spin box the user has not clicked into, the wheel scrolls the panel and leaves the
    // setting as it was.
    QComboBox* script_type = window.combo_offering("Manual UV");
    TextSpinBox* fps = window.spin_at(3);
    QWidget* between = column(window, "settings_panel")->viewport();
    for (QWidget* over :
         {between, static_cast<QWidget*>(script_type), static_cast<QWidget*>(fps)}) {
        SCOPED_TRACE(over->metaObject()->className());
        ASSERT_FALSE(over->hasFocus());
        bar->setValue(0);
        wheel_over(over, -120);
        EXPECT_GT(bar->value(), 0);
        wheel_over(over, 120);
        EXPECT_EQ(bar->value(), 0);
    }
    EXPECT_EQ(script_type->currentText(), "llSetTextureAnim");
    EXPECT_EQ(window.studio().settings.script_type_var, "llSetTextureAnim");
    EXPECT_EQ(fps->text_value(), "10");

    // The focused box takes the wheel itself.
    script_type->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(script_type->hasFocus());
    const int held = bar->value();
    wheel_over(script_type, -120);
    EXPECT_EQ(script_type->currentText(), "Manual UV");
    EXPECT_EQ(bar->value(), held);

    // Tab walks the panel's controls; each one it reaches is scrolled into view.
    // Focusing the first box shows it; Tab then walks down from the top.
    QWidget* start = window.start_combo;
    const QWidget* view = column(window, "settings_panel")->viewport();
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->rect().contains(rect_in(start, view)));
    bar->setValue(0);
    int scrolled = 0;
    for (int i = 0; i < 16; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (!view->isAncestorOf(focused))
            continue;
        SCOPED_TRACE(focused->metaObject()->className());
        EXPECT_TRUE(view->rect().contains(rect_in(focused, view)));
        scrolled = std::max(scrolled, bar->value());
    }
    EXPECT_GT(scrolled, 0) << "Tab never reached a control below the fold";
}

TEST(WindowLayout, WorkThatScrolledThePanelDownPutsItBackUnlessTheUserScrolled)
{
    ScriptedWindow window;
    settle(window);
    show_at(window, {1060, 720}, 1);
    QScrollBar* bar = column(window, "settings_panel")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const struct {
        const char* what;
        int before;      // where the user had the panel, from the bottom
        bool user_moves; // whether the user scrolls while the load runs
    } cases[] = {
        {"at the top", -1, false}, {"part way down", 40, false}, {"moved meanwhile", -1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setValue(c.before < 0 ? 0 : bar->maximum() - c.before);
        const int before = bar->value();
        window.background_work().hold_at(std::pair(TaskStepKind::FramesDecoded, 3));
        window.load_source(SAMPLE_GIF);
        ASSERT_TRUE(window.work_running());
        // The status line under the bar is shown, lower than the panel stood.
        EXPECT_GT(bar->value(), before);
        const QWidget* view = column(window, "settings_panel")->viewport();
        EXPECT_TRUE(view->rect().intersects(rect_in(window.work_label, view)));
        int moved_to = -1;
        if (c.user_moves) {
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
            moved_to = bar->value();
        }
        window.background_work().hold_at(std::nullopt);
        window.background_work().release_hold();
        settle(window);
        ASSERT_TRUE(window.messages.empty());
        EXPECT_EQ(bar->value(), c.user_moves ? moved_to : before);
    }
}

} // namespace
} // namespace vantelle
