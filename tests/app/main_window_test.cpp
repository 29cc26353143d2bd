/*
 * Exercises the main window end to end through ScriptedWindow. The tests load sources by dialog
 * answer, drop and the recent list, and check the status lines and refresh counts that setting
 * changes cause. They also cover preview playback, stepping and scrubbing, crop editing with the
 * mouse, and keyboard focus, shortcuts and tooltips. Export and batch runs write into temporary
 * folders. ScriptedWindow takes its file, folder and stop answers from fields set beforehand and
 * records message boxes in messages. Estimate work runs later, so tests call settle before reading
 * labels, while estimate_pending and refresh_runs tell a recompute asked for at once from one run
 * at idle time.
 */
#include "app/main_window.h"
#include "app/rounded_button.h"
#include "app/setting_hints.h"
#include "app/text_spin_box.h"
#include "app/theme.h"
#include "base/path_text.h"
#include "canvas_mouse.h"
#include "preview/preview_canvas.h"
#include "scripted_window.h"
#include "scripts/lsl_values.h"
#include "scripts/upload_names.h"
#include "studio/recent_files.h"
#include "support/image_sequence.h"
#include "support/test_paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vantelle {
namespace {

using testing_support::TempFolder;

// Lists a combo box's item texts in their order. An empty box gives an empty list.
QStringList choices(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

TEST(MainWindow, FreshWindowShowsTheFirstContentsAndDefaults)
{
    ScriptedWindow window;
    settle(window);
    ASSERT_TRUE(window.started());
    EXPECT_EQ(window.windowTitle(), "Vantelle v1.2.23");
    EXPECT_EQ(window.minimumSize(), QSize(1060, 720));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.file_label->text(), "Drop or open a Gif or Video");
    EXPECT_EQ(window.info_label->text(), "Frames: 0   Current frame: -   Size: -");
    EXPECT_EQ(window.estimate_label->text(), "Open a GIF or video to calculate layout.");
    EXPECT_EQ(window.warning_label->text(), "");
    EXPECT_EQ(named_style(window.warning_label), "Warning.TLabel");
    // With no source loaded, each range box offers only index 0.
    EXPECT_EQ(choices(window.start_combo), QStringList{"0"});
    EXPECT_EQ(choices(window.end_combo), QStringList{"0"});
    EXPECT_EQ(window.progress->value(), window.progress->minimum());

    // Every control shows its setting's default.
    const struct {
        const char* choice;
        const char* shown;
    } boxes[] = {{"2048", "1024"},
                 {"32", "Auto"},
                 {"Adaptive duplicate removal", "None"},
                 {"ALL_SIDES", "ALL_SIDES"},
                 {"Manual UV", "llSetTextureAnim"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.choice);
        ASSERT_NE(window.combo_offering(b.choice), nullptr);
        EXPECT_EQ(window.combo_offering(b.choice)->currentText(), b.shown);
    }
    QStringList spins;
    for (TextSpinBox* spin : window.findChildren<TextSpinBox*>())
        spins << spin->text_value();
    // The spin boxes in findChildren order. Later tests rely on it: index 1 is Every X, 3 is the
    // FPS and 4 is the maximum frames per atlas.
    EXPECT_EQ(spins, (QStringList{"0", "2", "1.5", "10", "64"}));
    const ExportSettings& s = window.studio().settings;
    EXPECT_TRUE(s.script_basic_var && !s.script_pingpong_var && !s.script_oneshot_var &&
                !s.split_var);

    // The settings panel spans its view and, taller than it, scrolls (the wheel and the focus
    // move it too: window_layout_test.cpp).
    auto* scroll = window.findChild<QScrollArea*>("settings_panel");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width());
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel fits; make the window smaller";
    bar->setValue(bar->maximum());
    // Scrolled to the end, the panel's widget sits above the view by exactly the scroll bar's
    // maximum.
    EXPECT_EQ(scroll->widget()->y(), -bar->maximum());

    // Nothing loaded: export asks for a source.
    window.export_assets();
    // Each message is recorded as a pair, so .second is the text.
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Open a GIF or video first.");
    EXPECT_EQ(window.estimate_label->text(), "Open a GIF or video to calculate layout.");
}

// The info line stays as it is; under it, while the video is loaded, where the cap cut it.
TEST(MainWindow, SaysUnderTheInfoLineWhereAVideoWasCut)
{
    // Decoding the clip needs video support, which a build may lack.
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    ScriptedWindow window;
    window.load_source(testing_support::test_data_dir() / "video" / "long_5fps.mkv");
    settle(window);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].second.toStdString();
    // 500 frames at 10 per second cover 50 s of the 51 s clip.
    EXPECT_EQ(window.info_label->text(),
              "Frames: 500   Current frame: 1 / 500   Size: 16 x 16\n"
              "long_5fps.mkv runs 51 s; the first 50 s (500 frames at 10 per second) are used");
    window.load_source(SAMPLE_GIF);
    settle(window);
    // A source that was not cut gives the single info line again.
    EXPECT_EQ(window.info_label->text(), "Frames: 12   Current frame: 1 / 12   Size: 96 x 96");
}

TEST(MainWindow, LoadFillsTheControlsAndAFailedLoadKeepsThem)
{
    ScriptedWindow window;
    // The path the open dialog returns, so open_source loads it with no dialog shown.
    window.file_answer = QString::fromStdString(SAMPLE_GIF.string());
    window.open_source();
    settle(window);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].second.toStdString();

    QStringList indices;
    for (int i = 0; i < 12; ++i)
        indices << QString::number(i);
    EXPECT_EQ(choices(window.start_combo), indices);
    EXPECT_EQ(choices(window.end_combo), indices);
    EXPECT_EQ(window.start_combo->currentText(), "0");
    EXPECT_EQ(window.end_combo->currentText(), "11");
    EXPECT_EQ(window.file_label->text(), "orbit.gif");
    // 14.286 is 1000 / 70 rounded to three decimal places, from the sample's 70 ms frames.
    EXPECT_EQ(window.findChildren<TextSpinBox*>().at(3)->text_value(), "14.286");
    EXPECT_EQ(window.studio().settings.fps_var, "14.286");
    EXPECT_EQ(window.info_label->text(), "Frames: 12   Current frame: 1 / 12   Size: 96 x 96");
    EXPECT_TRUE(window.estimate_label->text().startsWith(
        "Selected after cull: 12 frames\nAtlas count: 1\n"));
    // A fresh load's crop box covers the whole frame, L0 T0 R96 B96.
    EXPECT_TRUE(window.estimate_label->text().endsWith("Crop box: L0 T0 R96 B96"));
    EXPECT_FALSE(window.preview_canvas->picture().isNull());

    // A file that is no GIF: the old labels, choices and picture stay.
    TempFolder folder;
    const std::filesystem::path broken = folder.path() / "broken.gif";
    // Plain text that no decoder can read as an image.
    std::ofstream(broken) << "not a picture";
    const QString estimate_before = window.estimate_label->text();
    window.load_source(broken);
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Critical);
    EXPECT_TRUE(window.messages[0].second.startsWith("Could not load file:\n"));
    // The message carries a reason after its fixed first line.
    EXPECT_GT(window.messages[0].second.size(), QString("Could not load file:\n").size());
    EXPECT_EQ(window.file_label->text(), "orbit.gif");
    EXPECT_EQ(window.start_combo->count(), 12);
    EXPECT_EQ(window.end_combo->currentText(), "11");
    EXPECT_EQ(window.estimate_label->text(), estimate_before);
    EXPECT_EQ(window.info_label->text(), "Frames: 12   Current frame: 1 / 12   Size: 96 x 96");
    EXPECT_FALSE(window.preview_canvas->picture().isNull());
    // Frames and source path are untouched, so the studio still holds the old source whole.
    EXPECT_EQ(window.studio().frames.size(), 12u);
    EXPECT_EQ(window.studio().source_path, SAMPLE_GIF);
    // The busy pointer and the loading progress are gone after either load.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The bar ends at 0 of 1 after either load, rather than keeping a loading maximum.
    EXPECT_EQ(window.progress->maximum(), 1);
    EXPECT_EQ(window.progress->value(), 0);
}

TEST(MainWindow, SettingsChangesRefreshTheStatusLines)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    // The warning is written while the estimate refreshes, so it needs the settle above.
    EXPECT_EQ(window.warning_label->text(), GRID_WARNING); // 4 x 3 grid: 1024 mod 3 != 0
    EXPECT_EQ(named_style(window.warning_label), "Warning.TLabel");

    // A pick by key: the write and the pick each schedule a run, and so does the key release.
    QComboBox* script_type = window.combo_offering("Manual UV");
    // Refresh runs are counted from here, so runs made by earlier steps do not count.
    const int runs_before = window.refresh_runs();
    QTest::keyClick(script_type, Qt::Key_Down);
    EXPECT_EQ(window.warning_label->text(), GRID_WARNING); // nothing runs before idle time
    settle(window);
    EXPECT_EQ(window.studio().settings.script_type_var, "Manual UV");
    EXPECT_EQ(window.refresh_runs(), runs_before + 3);
    EXPECT_EQ(window.warning_label->text(), MANUAL_UV_NOTE);
    EXPECT_EQ(named_style(window.warning_label), "Muted.TLabel");

    // A key released anywhere, here through the window system's own window, counts once
    // although Qt passes it on to widgets and their parents.
    const int runs_before_key = window.refresh_runs();
    QTest::keyClick(window.windowHandle(), Qt::Key_Shift);
    settle(window);
    EXPECT_EQ(window.refresh_runs(), runs_before_key + 1);

    // Letters typed into "Every X" are kept as they are; the estimate reads them leniently
    // (as every frame) once the mode uses them.
    window.combo_offering("Keep every X frame")->setCurrentIndex(1);
    // setCurrentIndex emits no activated, so the test emits it to act as the user's pick.
    emit window.combo_offering("Keep every X frame")->activated(1);
    TextSpinBox* every = window.findChildren<TextSpinBox*>().at(1);
    // Ctrl+A selects the whole text, so the typed character replaces it.
    QTest::keyClick(every, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(every, "x");
    settle(window);
    EXPECT_EQ(every->text_value(), "x");
    EXPECT_EQ(window.studio().settings.cull_every_var, "x");
    // The leniently read x keeps every frame, so all 12 stay selected.
    EXPECT_TRUE(window.estimate_label->text().startsWith("Selected after cull: 12 frames"));

    // Splitting recomputes at once, before any idle time.
    TextSpinBox* max_frames = window.findChildren<TextSpinBox*>().at(4);
    QTest::keyClick(max_frames, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(max_frames, "5");
    settle(window);
    // Without splitting, the limit of 5 frames leaves the single atlas as it was.
    EXPECT_TRUE(window.estimate_label->text().contains("Atlas count: 1\n"));
    QCheckBox* split = nullptr;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->text() == "Split into multiple atlases")
            split = box;
    ASSERT_NE(split, nullptr);
    const int runs_before_split = window.refresh_runs();
    QTest::mouseClick(split, Qt::LeftButton);
    EXPECT_TRUE(window.studio().settings.split_var);
    EXPECT_TRUE(window.estimate_pending()) << "asked for at once";
    // The refresh count is unchanged even though an estimate is pending, so the click asked for
    // one directly.
    EXPECT_EQ(window.refresh_runs(), runs_before_split) << "not through an idle-time refresh";
    settle(window);
    // 12 frames at 5 per atlas need 3 atlases, since 12 / 5 rounded up is 3.
    EXPECT_TRUE(window.estimate_label->text().contains("Atlas count: 3\n"));

    // A setting written by the program refreshes too; bad text gives the failure line, an
    // empty warning in its old style and an untouched info line.
    window.set_setting(&ExportSettings::start_var, "seven");
    // start_var holds text. "seven" does not parse, so the estimate gives its failure line.
    settle(window);
    EXPECT_EQ(window.estimate_label->text(), "Choose valid settings.");
    EXPECT_EQ(window.warning_label->text(), "");
    // The warning keeps the Muted style the Manual UV note set earlier.
    EXPECT_EQ(named_style(window.warning_label), "Muted.TLabel");
    EXPECT_EQ(window.info_label->text(), "Frames: 12   Current frame: 1 / 12   Size: 96 x 96");
}

TEST(MainWindow, ControlsFollowTheStudioAndEachWriteRefreshesOnce)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);

    // A program write shows in its control and schedules one refresh, with no echo back from
    // the control that now shows it.
    int runs = window.refresh_runs();
    // set_setting writes the studio and the control together, and the control's change does not
    // write back.
    window.set_setting(&ExportSettings::fps_var, "33");
    settle(window);
    EXPECT_EQ(window.findChildren<TextSpinBox*>().at(3)->text_value(), "33");
    EXPECT_EQ(window.refresh_runs(), runs + 1);
    window.set_setting(&ExportSettings::script_type_var, "Manual UV");
    settle(window);
    EXPECT_EQ(window.combo_offering("Manual UV")->currentText(), "Manual UV");
    EXPECT_EQ(window.refresh_runs(), runs + 2);

    // Check buttons are not observed: they show the value and refresh nothing of their own.
    runs = window.refresh_runs();
    window.set_setting(&ExportSettings::script_oneshot_var, true);
    settle(window);
    QCheckBox* one_shot = nullptr;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->text() == "One-shot")
            one_shot = box;
    ASSERT_NE(one_shot, nullptr);
    EXPECT_TRUE(one_shot->isChecked());
    EXPECT_EQ(window.refresh_runs(), runs);

    // A load refreshes at once as it ends, and once more at idle time for each of the three
    // settings it wrote: range start and end and the FPS, which the controls show.
    window.set_setting(&ExportSettings::end_var, "4");
    // At this point end is 4 and the FPS is 33. The reload below puts them back to 11 and 14.286.
    settle(window);
    runs = window.refresh_runs();
    int runs_at_end = -1;
    // work_finished fires as the load ends. The count taken then shows the one refresh made at
    // once, before any idle-time run.
    const auto at_end = QObject::connect(&window, &Vantelle::work_finished,
                                         [&] { runs_at_end = window.refresh_runs(); });
    window.load_source(SAMPLE_GIF);
    // load_source itself runs no refresh yet. The load's work completes during settle.
    EXPECT_EQ(window.refresh_runs(), runs);
    settle(window);
    QObject::disconnect(at_end);
    EXPECT_EQ(runs_at_end, runs + 1);
    EXPECT_EQ(window.refresh_runs(), runs + 4);
    EXPECT_EQ(window.end_combo->currentText(), "11");
    EXPECT_EQ(window.findChildren<TextSpinBox*>().at(3)->text_value(), "14.286");
    // The script type chosen earlier survives the reload, since a load writes only the range and
    // the FPS.
    EXPECT_EQ(window.combo_offering("Manual UV")->currentText(), "Manual UV");
}

TEST(MainWindow, LayoutCheckBoxesRecomputeAtOnce)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    QCheckBox* pot = nullptr;
    QCheckBox* motion = nullptr;
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == "Power-of-two atlas height")
            pot = box;
        if (box->text() == "Keep motion")
            motion = box;
    }
    ASSERT_NE(pot, nullptr);
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(pot->isChecked());
    EXPECT_FALSE(motion->isChecked());
    // The atlas starts 768 tall, which is not a power of two. The box raises the height to 1024,
    // the next power of two.
    EXPECT_TRUE(window.estimate_label->text().contains("Atlas: 1024 x 768\n"));
    QTest::mouseClick(pot, Qt::LeftButton);
    EXPECT_TRUE(window.studio().settings.pot_height_var);
    // Like the split box, this box asks for the estimate at once rather than at idle time.
    EXPECT_TRUE(window.estimate_pending());
    settle(window);
    EXPECT_TRUE(window.estimate_label->text().contains("Atlas: 1024 x 1024\n"));
    QTest::mouseClick(motion, Qt::LeftButton);
    EXPECT_TRUE(window.studio().settings.keep_motion_var);
}

// The export aids sit with the layout settings, off at first; the opaque atlas is offered only
// for a range of opaque frames.
TEST(MainWindow, ExportAidsAreCheckBoxesAndANumberBox)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF); // drawn on transparency
    settle(window);
    const auto check_box = [&](const QString& text) -> QCheckBox* {
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            if (box->text() == text)
                return box;
        return nullptr;
    };
    using S = ExportSettings;
    // Pairs each caption with its member pointer, so one loop checks that each box writes its own
    // setting.
    const std::pair<const char*, bool S::*> aids[] = {
        {"Pixel art (sharp scaling)", &S::sharp_scaling_var},
        {"Bleed colour into transparency", &S::bleed_var},
    };
    for (const auto& [text, setting] : aids) {
        SCOPED_TRACE(text);
        QCheckBox* box = check_box(text);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(window.studio().settings.*setting);
    }
    TextSpinBox* padding = window.spin_at(0);
    EXPECT_EQ(padding->toolTip(), setting_hint("Cell padding"));
    EXPECT_EQ(padding->text_value(), "0");
    window.set_setting(&S::cell_padding_var, "4");
    // set_setting updates the box at once, without settle.
    EXPECT_EQ(padding->text_value(), "4");

    QCheckBox* opaque = check_box("Opaque atlas");
    ASSERT_NE(opaque, nullptr);
    // The sample's frames have transparency, so the opaque atlas is not offered.
    EXPECT_FALSE(opaque->isEnabled());
    // The rest needs an opaque video source, which in turn needs video decoding.
    if (!video_decoding_available())
        return;
    window.load_source(testing_support::test_data_dir() / "video" / "colours_25fps.mp4");
    settle(window);
    EXPECT_TRUE(opaque->isEnabled());
    QTest::mouseClick(opaque, Qt::LeftButton);
    EXPECT_TRUE(window.studio().settings.opaque_atlas_var);
}

// A real press and release on the window's button with this caption.
void click(const Vantelle& window, const QString& text)
{
    // RoundedButton has no meta-object of its own, so findChildren cannot tell it apart.
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (auto* b = dynamic_cast<RoundedButton*>(widget); b && b->text() == text) {
            // Clicks at (10, 10), a point inside the button, rather than at QTest's default
            // position.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
            return;
        }
    // Reports the missing button but lets the test continue.
    ADD_FAILURE() << "no button " << text.toStdString();
}

void wheel_over(QWidget* widget, int delta)
{
    // The angle delta is (0, delta) and there is no pixel delta. In Qt's units, 120 is one notch
    // of a common wheel.
    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the widget, so it is handled before the call returns.
    QCoreApplication::sendEvent(widget, &wheel);
}

TEST(MainWindow, PlaysStepsAndScrubsThePreview)
{
    ScriptedWindow window;
    // With nothing loaded, nothing happens.
    window.toggle_preview();
    // None of these commands may fail or start anything before a source is loaded.
    window.manual_next_frame();
    window.use_current_as_start();
    EXPECT_FALSE(window.preview_job->isActive());
    EXPECT_EQ(window.studio().preview_index, 0);

    window.load_source(SAMPLE_GIF); // 12 frames of 70 ms
    settle(window);
    // The expected fit is computed from the frame and canvas sizes alone, so any mismatch points
    // to the window.
    const ImageDrawInfo fit =
        fit_preview({96, 96}, {window.preview_canvas->width(), window.preview_canvas->height()});
    EXPECT_EQ(window.image_draw_info, fit);
    EXPECT_EQ(window.preview_canvas->picture().size(), QSize(fit.disp_w, fit.disp_h));

    // Play: one pending step of the frame's duration; each step shows the next frame and
    // schedules the one after; Play again pauses.
    click(window, "Play / Pause");
    ASSERT_TRUE(window.preview_job->isActive());
    // 70 ms is the sample's frame duration.
    EXPECT_EQ(window.preview_job->interval(), 70);
    EXPECT_TRUE(window.preview_job->isSingleShot());
    // Runs the timer's step by hand, so the test does not wait the 70 ms.
    window.next_preview_frame();
    EXPECT_EQ(window.studio().preview_index, 1);
    EXPECT_TRUE(window.preview_job->isActive());
    EXPECT_EQ(window.info_label->text(), "Frames: 12   Current frame: 2 / 12   Size: 96 x 96");
    click(window, "Play / Pause");
    EXPECT_FALSE(window.preview_job->isActive());
    EXPECT_FALSE(window.studio().preview_running);

    // The real clock: playback keeps going and wraps around.
    window.toggle_preview();
    // 14 frame times of real waiting, with events processed meanwhile, are enough to pass frame 12
    // and wrap.
    QTest::qWait(70 * 14);
    EXPECT_TRUE(window.studio().preview_running);
    EXPECT_TRUE(window.preview_job->isActive());

    // Stepping and the wheel stop playback and move one frame, wrapping at both ends.
    click(window, "\u25C0 Previous");
    // Previous also pauses playback, not just the step.
    EXPECT_FALSE(window.studio().preview_running);
    EXPECT_FALSE(window.preview_job->isActive());
    window.manual_next_frame();
    window.manual_next_frame();
    const int before = window.studio().preview_index;
    window.toggle_preview();
    // A positive delta steps back: from before to (before + 11) % 12, so 0 would become 11.
    wheel_over(window.preview_canvas, 120); // away from the user: back
    EXPECT_FALSE(window.preview_job->isActive());
    EXPECT_EQ(window.studio().preview_index, (before + 11) % 12);
    // Only the sign counts: −360 is three notches, yet the preview moves one frame.
    wheel_over(window.preview_canvas, -360); // towards the user, however far: one forward
    EXPECT_EQ(window.studio().preview_index, before);
    while (window.studio().preview_index != 0)
        window.manual_next_frame();
    click(window, "\u25C0 Previous");
    // Previous from frame 0 wraps to the last index, 11.
    EXPECT_EQ(window.studio().preview_index, 11);
    click(window, "Next \u25B6");
    EXPECT_EQ(window.studio().preview_index, 0);

    // The frame on screen sets either end of the range, even past the other end.
    for (int i = 0; i < 7; ++i)
        window.manual_next_frame();
    // The end is set to 3 first, so the start chosen next lies past it.
    window.set_setting(&ExportSettings::end_var, "3");
    settle(window);
    // Refresh runs are counted from here, so the Use as Start click's own refresh can be told
    // apart.
    const int runs = window.refresh_runs();
    click(window, "Use as Start");
    EXPECT_EQ(window.studio().settings.start_var, "7");
    EXPECT_EQ(window.start_combo->currentText(), "7");
    settle(window);
    // One idle-time refresh for the single setting the button wrote.
    EXPECT_EQ(window.refresh_runs(), runs + 1);
    EXPECT_TRUE(window.estimate_label->text().startsWith("Selected after cull: 5 frames"));
    click(window, "Use as End");
    EXPECT_EQ(window.studio().settings.end_var, "7");

    // A load stops playback and shows frame 0.
    window.toggle_preview();
    window.load_source(SAMPLE_GIF);
    // The load stops playback at once, before its work completes.
    EXPECT_FALSE(window.preview_job->isActive());
    settle(window);
    EXPECT_FALSE(window.preview_job->isActive());
    EXPECT_EQ(window.studio().preview_index, 0);
}

TEST(MainWindow, CropBoxIsDrawnMovedAndResizedWithTheMouse)
{
    ScriptedWindow window;
    // Each step starts from the box the previous step left, so the table's order matters.
    window.load_source(SAMPLE_GIF); // 96 x 96: grab margin 8
    settle(window);
    const CanvasMouse mouse(window);
    struct Step {
        const char* what;
        QPoint press;
        std::vector<QPoint> drags;
        CropBox during; // after the last drag step
        CropBox after;  // after the release
    };
    // A box may be narrower than 2 pixels during a drag, even zero wide. At the release, each side
    // under 2 grows to 2 from its left or top, so {40, 40, 40, 60} becomes {40, 40, 42, 60} and
    // {10, 20, 11, 21} becomes {10, 20, 12, 22}. Moving {40, 10, 70, 40} by (+40, +70) is clamped
    // at the frame's corner, so the 30 x 30 box ends at {66, 66, 96, 96}.
    const Step steps[] = {
        {"the right edge line, pulled left",
         mouse.at(92, 50),
         {mouse.at(70, 50), mouse.at(50, 60)},
         {0, 0, 50, 96},
         {0, 0, 50, 96}},
        {"a new box, dragged up and left",
         mouse.at(70, 40),
         {mouse.at(40, 10)},
         {40, 10, 70, 40},
         {40, 10, 70, 40}},
        {"moved against the frame's corner",
         mouse.at(55, 25),
         {mouse.at(95, 95)},
         {66, 66, 96, 96},
         {66, 66, 96, 96}},
        {"the left edge past the right one",
         mouse.at(67, 80),
         {mouse.at(95, 80)},
         {94, 66, 96, 96},
         {94, 66, 96, 96}},
        {"a click away from the box", mouse.at(10, 20), {}, {10, 20, 11, 21}, {10, 20, 12, 22}},
        {"a new box straight down",
         mouse.at(40, 40),
         {mouse.at(40, 60)},
         {40, 40, 40, 60},
         {40, 40, 42, 60}},
        {"a press in the canvas margin counts as x = 0",
         QPoint(2, mouse.at(0, 80).y()),
         {QPoint(3, mouse.at(0, 85).y())},
         {0, 80, 0, 85},
         {0, 80, 2, 85}},
    };
    // Within the grab margin of 8 an edge is taken. Farther inside the box, the box moves. Outside
    // it, a new box starts.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        mouse.press(step.press);
        for (const QPoint& p : step.drags)
            mouse.drag(p);
        // After the first press there is always a box.
        ASSERT_TRUE(window.studio().crop_box.has_value());
        EXPECT_EQ(*window.studio().crop_box, step.during);
        // A click has no drag step, so there is no estimate to check before its release.
        if (!step.drags.empty()) {
            // Every drag step asks for the estimate at once, without waiting for idle time.
            EXPECT_TRUE(window.estimate_pending());
            settle(window);
            const CropBox& b = step.during;
            EXPECT_TRUE(window.estimate_label->text().endsWith(QString("Crop box: L%1 T%2 R%3 B%4")
                                                                   .arg(b.left)
                                                                   .arg(b.top)
                                                                   .arg(b.right)
                                                                   .arg(b.bottom)))
                << window.estimate_label->text().toStdString();
        }
        mouse.release(step.drags.empty() ? step.press : step.drags.back());
        EXPECT_EQ(*window.studio().crop_box, step.after);
        settle(window);
        const CropBox& b = step.after;
        EXPECT_TRUE(window.estimate_label->text().endsWith(QString("Crop box: L%1 T%2 R%3 B%4")
                                                               .arg(b.left)
                                                               .arg(b.top)
                                                               .arg(b.right)
                                                               .arg(b.bottom)));
        // The outline is drawn where the box lies on the frame.
        const ImageDrawInfo& d = window.image_draw_info;
        ASSERT_TRUE(window.preview_canvas->crop_outline().has_value());
        // The whole outline is checked here, right and bottom edges included.
        EXPECT_EQ(*window.preview_canvas->crop_outline(),
                  QRectF(QPointF(d.x0 + b.left * d.scale, d.y0 + b.top * d.scale),
                         QPointF(d.x0 + b.right * d.scale, d.y0 + b.bottom * d.scale)));
    }

    // A drag step redraws the same frame at the same size from the picture already scaled;
    // another frame is scaled afresh.
    const qint64 scaled = window.preview_canvas->picture().cacheKey();
    // A press at pixel 2 lies within the margin of the left edge at 0, so the drag resizes that
    // edge on the same frame.
    mouse.press(mouse.at(2, 50));
    mouse.drag(mouse.at(5, 50));
    // The cache key is unchanged, so the drag step reused the scaled picture.
    EXPECT_EQ(window.preview_canvas->picture().cacheKey(), scaled);
    mouse.release(mouse.at(5, 50));
    window.manual_next_frame();
    EXPECT_NE(window.preview_canvas->picture().cacheKey(), scaled);
    EXPECT_NE(window.preview_canvas->picture(), QImage());
    // Returns to the frame the drag was on before more mouse input.
    window.manual_previous_frame();
    settle(window);

    // The pointer shows what a press would do.
    mouse.press(mouse.at(30, 30));
    mouse.drag(mouse.at(80, 80));
    mouse.release(mouse.at(80, 80));
    // The box {30, 30, 80, 80} is the frame for the cursor cases below.
    ASSERT_EQ(*window.studio().crop_box, (CropBox{30, 30, 80, 80}));
    // The cases are: 55 is inside, away from the edges; 31 is within the margin of the left edge
    // at 30; 78 is within the margin of the bottom edge at 80; (90, 5) is outside the box.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } shapes[] = {{mouse.at(55, 55), Qt::SizeAllCursor},
                  {mouse.at(31, 55), Qt::SizeHorCursor},
                  {mouse.at(55, 78), Qt::SizeVerCursor},
                  {mouse.at(90, 5), Qt::CrossCursor}};
    for (const auto& s : shapes) {
        mouse.hover(s.at);
        EXPECT_EQ(window.preview_canvas->cursor().shape(), s.shape);
    }
}

TEST(MainWindow, TheEstimateShowsTheLatestOfManyQuickBoxChanges)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    const CanvasMouse mouse(window);
    // Sets the box directly, so the press below starts a new box away from it.
    window.set_crop_box({0, 0, 10, 10});
    // A drag far quicker than the worker: every step asks for an estimate before any returns.
    mouse.press(mouse.at(20, 20));
    // 69 drag steps, x from 21 to 89 with y = 20 + x / 2 by integer division. The last step is
    // (89, 20 + 44) = (89, 64).
    for (int x = 21; x < 90; ++x)
        mouse.drag(mouse.at(x, 20 + x / 2));
    mouse.release(mouse.at(89, 64));
    const CropBox last = *window.studio().crop_box;
    EXPECT_EQ(last, (CropBox{20, 20, 89, 64}));
    // Until the latest figures arrive, whatever shows is never newer than the box drawn; once
    // they arrive, they are for that box and stay.
    settle(window);
    // The line for the final box, the only figures that may remain.
    const QString expected = QString("Crop box: L%1 T%2 R%3 B%4")
                                 .arg(last.left)
                                 .arg(last.top)
                                 .arg(last.right)
                                 .arg(last.bottom);
    EXPECT_TRUE(window.estimate_label->text().endsWith(expected))
        << window.estimate_label->text().toStdString();
    // Keeps processing events for at least 40 ms, so any late older estimate has time to arrive
    // and would show here.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_TRUE(window.estimate_label->text().endsWith(expected));
}

// A load that fails part way (the sample cut in the middle of its fourth image: three frames
// decode, then it fails) leaves the previous source as it was, and every command works on it.
TEST(MainWindow, ALoadThatFailsPartWayKeepsThePreviousSourceInUse)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    // Leaves the preview on frame 10, which the failed load must keep.
    for (int i = 0; i < 10; ++i)
        window.manual_next_frame();
    const CanvasMouse mouse(window);
    mouse.press(mouse.at(10, 10));
    mouse.drag(mouse.at(60, 70));
    mouse.release(mouse.at(60, 70));
    settle(window);
    // These copies of the frames, box, picture and label are what the failed load must leave
    // equal.
    const FrameList frames_before = window.studio().frames;
    const std::optional<CropBox> crop_before = window.studio().crop_box;
    ASSERT_TRUE(crop_before);
    const QImage picture_before = window.preview_canvas->picture();
    const QString estimate_before = window.estimate_label->text();

    TempFolder folder;
    const std::filesystem::path cut = folder.path() / "cut.gif";
    {
        std::ifstream in(SAMPLE_GIF, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Binary mode on both sides keeps the byte count exact on every platform.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 4705);
    }
    window.load_source(cut);
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_TRUE(window.messages[0].second.startsWith("Could not load file:\n"));
    EXPECT_EQ(window.studio().source_path, SAMPLE_GIF);
    EXPECT_EQ(window.studio().frames, frames_before);
    EXPECT_EQ(window.studio().crop_box, crop_before);
    // The preview still shows frame 10, as before the failed load.
    EXPECT_EQ(window.studio().preview_index, 10);
    EXPECT_TRUE(window.preview_canvas->picture() == picture_before);
    EXPECT_EQ(window.file_label->text(), "orbit.gif");
    EXPECT_EQ(window.estimate_label->text(), estimate_before);

    // The commands act on the frames on screen.
    window.use_current_as_end();
    // Use as End takes the frame on screen, 10.
    EXPECT_EQ(window.studio().settings.end_var, "10");
    window.manual_next_frame();
    // Index 11 is the last of the previous source's 12 frames.
    EXPECT_EQ(window.studio().preview_index, 11);
    EXPECT_TRUE(window.info_label->text().contains("Current frame: 12 / 12"))
        << window.info_label->text().toStdString();
    // A fresh drag on the kept frames still changes the box.
    mouse.press(mouse.at(3, 3));
    mouse.drag(mouse.at(30, 30));
    mouse.release(mouse.at(30, 30));
    settle(window);
    EXPECT_NE(window.studio().crop_box, crop_before);
}

QStringList menu_texts(const QMenu* menu)
{
    // Separators become "---", so the expected lists show where they fall.
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? "---" : action->text());
    return texts;
}

TEST(MainWindow, FileMenuHoldsTheCommandsWithTheirKeysInTheLabels)
{
    // Deletes the stored recent list first, so the menu starts with its empty entry.
    std::filesystem::remove(recent_files_path());
    ScriptedWindow window;
    const QList<QAction*> menus = window.menuBar()->actions();
    // The menu bar holds only the File menu.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "File");
    EXPECT_EQ(menu_texts(menus[0]->menu()),
              (QStringList{"Open...   Ctrl+O", "Open Image Folder...", "Recent Files", "---",
                           "Export...   Ctrl+E", "Batch Process...", "---", "Terms of Use",
                           "Privacy Policy", "About", "---", "Exit"}));
    // The third entry, Recent Files, opens the window's recent_menu.
    EXPECT_EQ(menus[0]->menu()->actions()[2]->menu(), window.recent_menu);
    // With no entries, the only item is the disabled placeholder.
    ASSERT_EQ(window.recent_menu->actions().size(), 1);
    EXPECT_EQ(window.recent_menu->actions()[0]->text(), "No recent files");
    EXPECT_FALSE(window.recent_menu->actions()[0]->isEnabled());

    // Export without a source asks for one, from the menu as from the button.
    for (QAction* action : menus[0]->menu()->actions())
        if (action->text().startsWith("Export"))
            action->trigger();
    // The menu's Export gives the same request for a source as the button.
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Open a GIF or video first.");
}

TEST(MainWindow, ShortcutsActAfterTheFocusedControlHasTheKey)
{
    ScriptedWindow window;
    settle(window);
    // Nothing loaded: the preview keys do nothing, Ctrl+E asks for a source.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home})
        QTest::keyClick(window.preview_canvas, key);
    // Ctrl+E goes to the canvas, yet the window's export still acts.
    QTest::keyClick(window.preview_canvas, Qt::Key_E, Qt::ControlModifier);
    settle(window);
    // Space before a load started no playback.
    EXPECT_FALSE(window.preview_job->isActive());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Open a GIF or video first.");

    window.load_source(SAMPLE_GIF);
    settle(window);
    QTest::keyClick(window.preview_canvas, Qt::Key_Right);
    QTest::keyClick(window.preview_canvas, Qt::Key_Right);
    QTest::keyClick(window.preview_canvas, Qt::Key_Right);
    QTest::keyClick(window.preview_canvas, Qt::Key_Left);
    settle(window);
    // Three steps right and one left from frame 0 leave frame 2.
    EXPECT_EQ(window.studio().preview_index, 2);
    QTest::keyClick(window.preview_canvas, Qt::Key_Home);
    settle(window);
    // Home makes the frame on screen the range start.
    EXPECT_EQ(window.studio().settings.start_var, "2");
    QTest::keyClick(window.preview_canvas, Qt::Key_Space);
    settle(window);
    EXPECT_TRUE(window.preview_job->isActive());
    // A second Space pauses what the first started.
    QTest::keyClick(window.preview_canvas, Qt::Key_Space);
    settle(window);
    EXPECT_FALSE(window.preview_job->isActive());

    // In a spin box the arrow moves the text cursor and steps the preview as well.
    TextSpinBox* fps = window.findChildren<TextSpinBox*>().at(3);
    // The spin box's inner line edit, whose text cursor the key moves.
    QLineEdit* edit = fps->findChild<QLineEdit*>();
    // The cursor starts at 2, so the Left below should move it to 1 and step the preview from 2 to
    // 1.
    edit->setCursorPosition(2);
    QTest::keyClick(fps, Qt::Key_Left);
    settle(window);
    EXPECT_EQ(edit->cursorPosition(), 1);
    // The text is unchanged: the key moved only the cursor.
    EXPECT_EQ(fps->text_value(), "14.286");
    EXPECT_EQ(window.studio().preview_index, 1);
    QTest::keyClick(fps, Qt::Key_End);
    settle(window);
    // End puts the cursor after the six characters of "14.286" and makes frame 1 the range end.
    EXPECT_EQ(edit->cursorPosition(), 6);
    EXPECT_EQ(window.studio().settings.end_var, "1");

    // Space on a check button toggles the button and playback.
    QCheckBox* basic = nullptr;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->text() == "Basic loop")
            basic = box;
    ASSERT_NE(basic, nullptr);
    // Space on the focused check button toggles it off.
    QTest::keyClick(basic, Qt::Key_Space);
    settle(window);
    EXPECT_FALSE(window.studio().settings.script_basic_var);
    // The same Space also started playback.
    EXPECT_TRUE(window.preview_job->isActive());
    // Stops the timer, so no playback is left running as the window closes.
    window.stop_preview();
}

// Tab visits the window's buttons, boxes and check buttons in reading order, left side first.
// Space on a focused button presses it and nothing else: on Play / Pause a second toggle by the
// window's own Space would undo the first.
TEST(MainWindow, TabReachesTheControlsInReadingOrderAndSpacePressesAButtonOnce)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    // The window must be active for keyboard focus and the Space presses below to reach their
    // widgets.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QStringList order;
    RoundedButton* play = nullptr;
    // Walks the focus chain from the window around and back to it, which is the order Tab visits.
    for (QWidget* widget = window.nextInFocusChain(); widget != &window;
         widget = widget->nextInFocusChain()) {
        // Keeps only widgets that Tab can reach and that are visible in the window.
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&window))
            continue;
        // RoundedButton is cast with qobject_cast here, while click() uses dynamic_cast.
        if (auto* button = qobject_cast<RoundedButton*>(widget)) {
            order << button->text();
            if (button->text() == "Play / Pause")
                play = button;
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            order << box->text();
        } else if (qobject_cast<QComboBox*>(widget) || qobject_cast<TextSpinBox*>(widget)) {
            // Combo and spin boxes are both recorded as "box", without their text.
            order << "box";
        }
    }
    EXPECT_EQ(order, (QStringList{"Open GIF / Video",
                                  "In Second Life",
                                  "box",
                                  "\u25C0 Previous",
                                  "Play / Pause",
                                  "Next \u25B6",
                                  "Use as Start",
                                  "Use as End",
                                  "box",
                                  "box",
                                  "box",
                                  "Power-of-two atlas height",
                                  "box",
                                  "Keep motion",
                                  "Pixel art (sharp scaling)",
                                  "Bleed colour into transparency",
                                  "box",
                                  "Opaque atlas",
                                  "box",
                                  "box",
                                  "box",
                                  "box",
                                  "box",
                                  "box",
                                  "Basic loop",
                                  "Ping-pong",
                                  "One-shot",
                                  "Split into multiple atlases",
                                  "box",
                                  "Export PNG Atlas + LSL",
                                  "Batch Process GIFs"}));

    ASSERT_NE(play, nullptr);
    // Gives the Play button focus as Tab would.
    play->setFocus(Qt::TabFocusReason);
    QTest::keyClick(play, Qt::Key_Space);
    settle(window);
    EXPECT_TRUE(window.preview_job->isActive());
    // A second Space pauses, so each press toggled exactly once.
    QTest::keyClick(play, Qt::Key_Space);
    settle(window);
    EXPECT_FALSE(window.preview_job->isActive());
}

// Every setting, its caption and its control, carries one sentence on what it does.
TEST(MainWindow, EverySettingExplainsItselfInOneSentence)
{
    ScriptedWindow window;
    std::vector<QWidget*> settings;
    for (QComboBox* box : window.findChildren<QComboBox*>())
        settings.push_back(box);
    for (TextSpinBox* spin : window.findChildren<TextSpinBox*>())
        settings.push_back(spin);
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        settings.push_back(box);
    // 23 setting controls: the combo boxes, spin boxes and check buttons together.
    ASSERT_EQ(settings.size(), 23u);
    // One sentence means it starts with a capital and ends with a full stop, and any inner full
    // stop is followed by something other than a space or another dot. "Holds 1.5 seconds."
    // matches, while "Holds. Then." fails at ". T".
    const QRegularExpression one_sentence(R"(^[A-Z][^.]*(\.[^ .][^.]*)*\.$)");
    for (QWidget* setting : settings) {
        const QString hint = setting->toolTip();
        SCOPED_TRACE(hint.toStdString());
        EXPECT_TRUE(one_sentence.match(hint).hasMatch());
    }
    // The captions beside the boxes say the same as their boxes.
    int captions = 0;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (!label->toolTip().isEmpty()) {
            // A caption's tooltip is looked up by the caption's own text.
            EXPECT_EQ(label->toolTip(), setting_hint(label->text()));
            ++captions;
        }
    // 12 captions carry a tooltip.
    EXPECT_EQ(captions, 12);
}

TEST(MainWindow, RecentFilesFollowSuccessfulLoadsAndOutliveTheWindow)
{
    std::filesystem::remove(recent_files_path());
    TempFolder folder;
    const std::filesystem::path gone = folder.path() / "gone.gif";
    // A copy under another name, so it can be deleted later without touching the sample.
    std::filesystem::copy_file(SAMPLE_GIF, gone);
    {
        ScriptedWindow window;
        window.load_source(SAMPLE_GIF);
        settle(window);
        window.load_source(gone);
        settle(window);
        // A file that does not exist gives the one message below and no recent entry.
        window.load_source(folder.path() / "missing.gif"); // a failed load records nothing
        settle(window);
        ASSERT_EQ(window.messages.size(), 1u);
        // Newest first: gone.gif was loaded last.
        EXPECT_EQ(window.recent_files(), (std::vector<std::filesystem::path>{gone, SAMPLE_GIF}));
        EXPECT_EQ(menu_texts(window.recent_menu), (QStringList{"gone.gif", "orbit.gif"}));

        // An entry whose file vanished shows the load error and stays.
        std::filesystem::remove(gone);
        // Entry 0 is gone.gif, whose file was just deleted.
        window.recent_menu->actions()[0]->trigger();
        settle(window);
        ASSERT_EQ(window.messages.size(), 2u);
        EXPECT_TRUE(window.messages[1].second.startsWith("Could not load file:\n"));
        // The failed entry keeps its place at the top.
        EXPECT_EQ(menu_texts(window.recent_menu), (QStringList{"gone.gif", "orbit.gif"}));

        // Choosing an entry loads it and moves it to the top.
        window.recent_menu->actions()[1]->trigger();
        settle(window);
        EXPECT_EQ(window.file_label->text(), "orbit.gif");
        // Loading orbit.gif from the menu puts it first.
        EXPECT_EQ(menu_texts(window.recent_menu), (QStringList{"orbit.gif", "gone.gif"}));
    }
    // The next start reads the list once, without the file that is gone.
    ScriptedWindow next;
    // This new window reads a list that leaves out the deleted file, though the first window's
    // menu still showed it.
    EXPECT_EQ(next.recent_files(), (std::vector<std::filesystem::path>{SAMPLE_GIF}));
    EXPECT_EQ(menu_texts(next.recent_menu), (QStringList{"orbit.gif"}));
}

// A drop of these files onto the window, as the desktop delivers it.
void drop_files(Vantelle& window, const std::vector<std::filesystem::path>& files)
{
    // The file URLs go in QMimeData, the form a desktop drag carries.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::filesystem::path& file : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A refused enter fails here and skips the drop.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

TEST(MainWindow, ADroppedFileLoadsAndSeveralAtOnceAreRefused)
{
    ScriptedWindow window;
    // The settings' text boxes leave dropped files to the window instead of taking their paths.
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->acceptDrops());
    TempFolder folder;
    // A name with a non-ASCII letter, spaces and braces, so the path must survive the URL round
    // trip.
    const std::filesystem::path spaced =
        folder.path() / std::filesystem::path(u8"my örbit {1}.gif");
    std::filesystem::copy_file(SAMPLE_GIF, spaced);
    drop_files(window, {spaced});
    settle(window);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].second.toStdString();
    EXPECT_EQ(window.file_label->text(), QString::fromUtf8(u8"my örbit {1}.gif"));
    EXPECT_EQ(window.studio().frames.size(), 12u);

    const std::filesystem::path other = folder.path() / "other.gif";
    std::filesystem::copy_file(SAMPLE_GIF, other);
    // Two files that are not images refuse the whole drop.
    drop_files(window, {spaced, other});
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Drop one file at a time.");
    // The refused drop keeps the earlier source and its 12 frames.
    EXPECT_EQ(window.studio().frames.size(), 12u);
    EXPECT_EQ(window.studio().source_path, spaced);
    EXPECT_EQ(window.file_label->text(), QString::fromUtf8(u8"my örbit {1}.gif"));
}

// A dropped folder is an image sequence, which the recent list opens again; several image
// files dropped or opened together are one too, but a mix with another kind is refused.
TEST(MainWindow, ADroppedFolderOrSetOfImagesLoadsAsASequence)
{
    // Deletes the stored recent list, so the folder becomes the only entry.
    std::filesystem::remove(recent_files_path());
    TempFolder folder;
    const std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(folder.path() / "render");
    ScriptedWindow window;
    drop_files(window, {folder.path() / "render"});
    settle(window);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].second.toStdString();
    EXPECT_EQ(window.file_label->text(), "render");
    ASSERT_EQ(window.studio().frames.size(), 12u);
    EXPECT_EQ(*window.studio().frames[11]->image.pixels(), testing_support::sequence_frame(12));
    // The recent entry is the folder itself, not its files.
    EXPECT_EQ(window.recent_files(), std::vector{folder.path() / "render"});

    // Dropped out of order, the three files load with sequence_picture(11) as their third frame.
    drop_files(window, {files[10], files[1], files[0]});
    settle(window);
    ASSERT_TRUE(window.messages.empty()) << window.messages[0].second.toStdString();
    EXPECT_EQ(window.file_label->text(), "frame1.png");
    ASSERT_EQ(window.studio().frames.size(), 3u);
    EXPECT_EQ(*window.studio().frames[2]->image.pixels(), testing_support::sequence_picture(11));

    window.recent_menu->actions()[1]->trigger(); // the folder, now second
    settle(window);
    EXPECT_EQ(window.studio().frames.size(), 12u);
    EXPECT_EQ(window.studio().source_path, folder.path() / "render");

    // Open takes several image files at once in the same way.
    window.files_answer = {QString::fromStdString(files[3].string()),
                           QString::fromStdString(files[2].string())};
    // files_answer is the open dialog's multi-file answer. Two image files load as a two-frame
    // sequence.
    window.open_source();
    settle(window);
    // The earlier sequence has been replaced by the two chosen files.
    EXPECT_EQ(window.studio().frames.size(), 2u);
    EXPECT_EQ(window.file_label->text(), "frame3.png");
    // Entry 1 is the folder, behind the first file of the set just opened.
    window.recent_menu->actions()[1]->trigger(); // the folder, second again
    settle(window);

    // A mix of an image file and a GIF is refused as a whole, and the loaded folder stays.
    drop_files(window, {files[0], SAMPLE_GIF});
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Drop one file at a time.");
    EXPECT_EQ(window.studio().frames.size(), 12u);
}

// The recent-files list is the only thing the program keeps between runs; Qt's file dialogs
// would otherwise leave their own settings file in the home folder when they close.
TEST(MainWindow, FileDialogsLeaveNothingInTheHomeFolder)
{
#ifdef Q_OS_WIN
    // On Windows the check below has no file to look at.
    GTEST_SKIP() << "Qt keeps its dialogs' settings in the registry on Windows";
#else
    ScriptedWindow window;
    {
        // Parented to the window, so the window's setup of Qt's settings location applies to it.
        QFileDialog dialog(&window, "Choose a GIF or video", QDir::homePath());
        // Qt's own dialog, not the system's, is the one that writes a settings file.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        QCoreApplication::processEvents();
    }
    // QSettings with UserScope and "QtProject" names the file Qt's dialogs write to.
    const QString written = QSettings(QSettings::UserScope, "QtProject").fileName();
    EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString(); // the dialog did save
    // The file exists but lies outside the home folder.
    EXPECT_FALSE(written.startsWith(QDir::homePath())) << written.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/.config/QtProject.conf"));
#endif
}

TEST(MainWindow, ExportWritesAtlasAndScriptAndFillsTheBar)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    TempFolder folder;
    const std::filesystem::path target = folder.path() / "out";

    // With no folder answer set, the dialog counts as cancelled.
    window.export_assets(); // the folder dialog cancelled: nothing written, nothing said
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(target));

    // The export folder does not exist yet, so the export must create it.
    window.folder_answer = QString::fromStdString(target.string());
    window.export_assets();
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Information);
    EXPECT_EQ(window.messages[0].second,
              "Export complete.\n\nPut one script in the prim: orbit_basic_loop.lsl.");

    std::vector<std::string> atlases;
    // The atlas name's size part can vary, so files are found by their prefix.
    for (const auto& entry : std::filesystem::directory_iterator(target))
        if (entry.path().filename().string().starts_with("orbit_sl_atlas_"))
            atlases.push_back(entry.path().string());
    ASSERT_EQ(atlases.size(), 1u);
    const QImage atlas(QString::fromStdString(atlases[0]));
    EXPECT_EQ(atlas.width(), 1024);
    // The sample has transparency, so the atlas keeps an alpha channel.
    EXPECT_TRUE(atlas.hasAlphaChannel());
    EXPECT_TRUE(std::filesystem::exists(target / "orbit_basic_loop.lsl"));
    // Only the basic loop script is on by default, so no ping-pong script is written.
    EXPECT_FALSE(std::filesystem::exists(target / "orbit_ping_pong.lsl"));
    // The bar ends full at 1 of 1.
    EXPECT_EQ(window.progress->maximum(), 1);
    EXPECT_EQ(window.progress->value(), 1);

    // A folder that cannot be made reports the failure with its reason.
    std::ofstream(folder.path() / "file") << "x";
    // A folder cannot be made under a regular file.
    window.folder_answer = QString::fromStdString((folder.path() / "file" / "sub").string());
    window.export_assets();
    settle(window);
    ASSERT_EQ(window.messages.size(), 2u);
    // The failed export gives a Critical message.
    EXPECT_EQ(window.messages[1].first, ScriptedWindow::MessageKind::Critical);
    EXPECT_TRUE(window.messages[1].second.startsWith("Export failed:\n"));
}

TEST(MainWindow, ExportTellsWhichTextureNamesSecondLifeWillChange)
{
    ScriptedWindow window;
    TempFolder folder;
    // No '|' in the name: Windows refuses it in file names.
    const std::filesystem::path source = folder.path() / path_from_utf8("\xC3\xB6rbit.gif");
    std::filesystem::copy_file(SAMPLE_GIF, source);
    window.load_source(source);
    settle(window);
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    window.export_assets();
    settle(window);

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "out"))
        written.push_back(path_to_utf8(entry.path().filename()));
    std::sort(written.begin(), written.end()); // one atlas, so the order does not matter
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0], "\xC3\xB6rbit_basic_loop.lsl");
    // The atlas's name as the script refers to it, used for the arrow line below.
    const std::string atlas = lsl_texture_name(written[1]);
    ASSERT_EQ(atlas.rfind("\xC3\xB6rbit_sl_atlas_", 0), 0u) << atlas;

    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Information);
    const QString text = window.messages[0].second;
    // The whole message is fixed: the first line, the notice for the written names, then the
    // script line.
    EXPECT_EQ(text, "Export complete.\n" + QString::fromStdString(upload_rename_notice(written)) +
                        QString::fromUtf8(
                            "\n\nPut one script in the prim: \xC3\xB6rbit_basic_loop.lsl."));
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("\n  " + atlas + " -> ??" + atlas.substr(2) + "\n")))
        << text.toStdString();
}

#if defined(__linux__)
// Only Linux file names may hold bytes that are not UTF-8.
TEST(MainWindow, ExportTellsThatANameIsNotValidText)
{
    ScriptedWindow window;
    TempFolder folder;
    // A lone 0xF6 byte can never be valid UTF-8.
    const std::filesystem::path source = folder.path() / path_from_utf8("\xF6rbit.gif");
    std::filesystem::copy_file(SAMPLE_GIF, source);
    window.load_source(source);
    settle(window);
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    window.export_assets();
    settle(window);

    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Information);
    const QString text = window.messages[0].second;
    EXPECT_TRUE(text.startsWith("Export complete.\nThe file name is not valid UTF-8 text."))
        << text.toStdString();
    // The invalid byte shows as a single "?" in the written name.
    EXPECT_TRUE(text.contains("\n  ?rbit_sl_atlas_")) << text.toStdString();
}
#endif

TEST(MainWindow, BatchReportsFailuresAndReloadsThePreviousSource)
{
    ScriptedWindow window;
    TempFolder folder;
    const std::filesystem::path copy = folder.path() / "my orbit.gif";
    std::filesystem::copy_file(SAMPLE_GIF, copy);
    // Text that no decoder can read, so this file fails in the batch.
    std::ofstream(folder.path() / "broken.gif") << "not a picture";
    window.load_source(SAMPLE_GIF);
    settle(window);
    window.set_setting(&ExportSettings::end_var, "5"); // the range is reset by the reload
    settle(window);

    // The broken file comes first, so the batch must go on past a failure.
    window.batch_answer = {QString::fromStdString((folder.path() / "broken.gif").string()),
                           QString::fromStdString(copy.string())};
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    window.batch_process();
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Warning);
    // The message names the broken file.
    EXPECT_TRUE(window.messages[0].second.startsWith("Batch finished with errors:\nbroken.gif: "));
    // A single newline means the message lists exactly one failed file.
    EXPECT_EQ(window.messages[0].second.count('\n'), 1);
    // The space in "my orbit" becomes an underscore in the script's name.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "my_orbit_basic_loop.lsl"));
    EXPECT_EQ(window.file_label->text(), "orbit.gif");
    // The reload also resets the range, so end is 11 again rather than 5.
    EXPECT_EQ(window.end_combo->currentText(), "11");
    EXPECT_EQ(window.progress->value(), window.progress->maximum());
}

TEST(MainWindow, BatchKeepsTheWindowAliveWithItsCommandsLockedAndStopsWhenClosed)
{
    ScriptedWindow window;
    TempFolder folder;
    // Three copies of the sample, so there are files still waiting when the batch is stopped.
    for (const char* name : {"one.gif", "two.gif", "three.gif"})
        std::filesystem::copy_file(SAMPLE_GIF, folder.path() / name);
    window.batch_answer = {QString::fromStdString((folder.path() / "one.gif").string()),
                           QString::fromStdString((folder.path() / "two.gif").string()),
                           QString::fromStdString((folder.path() / "three.gif").string())};
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    QMenuBar* menus = window.menuBar();
    const auto buttons = window.findChildren<RoundedButton*>();
    ASSERT_FALSE(buttons.isEmpty());

    // The worker waits at the first file's first atlas, the file loaded and shown.
    window.background_work().hold_at(std::pair(TaskStepKind::AtlasesWritten, 0));
    // Records each step the window shows, with its kind as the first argument.
    QSignalSpy steps(&window, &Vantelle::work_step_shown);
    window.batch_process();
    // Waits up to 60 s, processing events meanwhile, until the last step shown is AtlasesWritten.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !steps.isEmpty() &&
                   steps.last().at(0).toInt() == static_cast<int>(TaskStepKind::AtlasesWritten);
        },
        60000));
    EXPECT_TRUE(window.batch_running());
    EXPECT_FALSE(menus->isEnabled());
    // While the batch runs, only the cancel button stays enabled.
    for (RoundedButton* button : buttons)
        EXPECT_EQ(button->disabled(), button != window.cancel_button)
            << button->text().toStdString();
    EXPECT_TRUE(window.progress->isEnabled());
    // The label names the file at hand and its place in the batch.
    EXPECT_EQ(window.file_label->text(), "one.gif   (file 1 of 3)");

    // Closing asks first; "No" keeps the batch going.
    window.stop_answer = false;
    // The "No" answer refuses the close and leaves the batch running.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.batch_running());
    // "Yes" stops it after the file at hand, which is written whole, and closes.
    window.stop_answer = true;
    EXPECT_TRUE(window.close());
    // Both close attempts asked the same question, once each.
    EXPECT_EQ(window.stop_questions,
              QStringList(2, "The batch is still running. Stop it and close Vantelle?"));
    EXPECT_FALSE(window.batch_running());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(menus->isEnabled());
    for (RoundedButton* button : buttons)
        EXPECT_FALSE(button->disabled()) << button->text().toStdString();
    // The file at hand is finished whole, and the next one is never started.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "one_basic_loop.lsl"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "two_basic_loop.lsl"));
    EXPECT_TRUE(window.messages.empty()); // no summary for a batch the user ended
}

TEST(MainWindow, TheEstimateWarnsOfAnFpsThatTheExportRefuses)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    // "inf" parses as a number but is not finite.
    window.set_setting(&ExportSettings::fps_var, "inf");
    settle(window);
    // The estimate shows the export's own reason as its warning.
    EXPECT_EQ(window.warning_label->text(), "FPS must be a finite number.");
    EXPECT_EQ(named_style(window.warning_label), "Warning.TLabel");

    TempFolder folder;
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    window.export_assets();
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].second, "Export failed:\nFPS must be a finite number.");
    // The refused export creates no folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

TEST(MainWindow, ExportCompleteTellsOfAtlasesAnEarlierExportLeft)
{
    ScriptedWindow window;
    window.load_source(SAMPLE_GIF);
    settle(window);
    TempFolder folder;
    const std::filesystem::path out = folder.path() / "out";
    std::filesystem::create_directory(out);
    // A leftover part of this source's atlas, which this export does not write.
    std::ofstream(out / "orbit_sl_atlas_1024x512_part_04.png") << "from an earlier export";
    // An atlas of another source name, which the message must leave out.
    std::ofstream(out / "orbit2_sl_atlas_1024x512.png") << "another source's";
    window.folder_answer = QString::fromStdString(out.string());
    window.export_assets();
    settle(window);
    ASSERT_EQ(window.messages.size(), 1u);
    // Only orbit's leftover is listed. The atlas of orbit2 is not.
    EXPECT_EQ(window.messages[0].second,
              "Export complete.\nThe folder also holds atlases of orbit that this export did not "
              "write, left by an earlier export:\n  orbit_sl_atlas_1024x512_part_04.png\nDelete "
              "them if the scripts no longer need them, or export with vantelle-cli convert "
              "--clean, which removes them.\n\nPut one script in the prim: orbit_basic_loop.lsl.");
    // The leftover is reported, not deleted.
    EXPECT_TRUE(std::filesystem::exists(out / "orbit_sl_atlas_1024x512_part_04.png"));
}

} // namespace
} // namespace vantelle
