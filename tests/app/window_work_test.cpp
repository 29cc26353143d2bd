// Loads, exports and batches run beside the window: it paints and answers meanwhile, shows each
// step, stops the work on request and says what a stop left behind.
#include "app/background_work.h"
#include "app/main_window.h"
#include "app/rounded_button.h"
#include "base/error.h"
#include "preview/preview_canvas.h"
#include "scripted_window.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>

namespace vantelle {
namespace {

using testing_support::TempFolder;

// Upper bound for every qWaitFor poll below, so a stuck worker makes the assertion fail instead of
// hanging the run.
constexpr int LONG_WAIT_MS = 60000;

// The steps a window has shown, as (kind, done, total), in order.
std::vector<TaskStep> shown_steps(const QSignalSpy& spy)
{
    std::vector<TaskStep> steps;
    // Each spy entry holds the three signal arguments (kind as an int, done, total), in the order
    // the window emitted them.
    for (const QList<QVariant>& call : spy)
        steps.push_back({static_cast<TaskStepKind>(call.at(0).toInt()), call.at(1).toInt(),
                         call.at(2).toInt()});
    return steps;
}

bool has_shown(const QSignalSpy& spy, TaskStepKind kind, int done)
{
    // Matches on kind and done only; the total of the step is ignored.
    const std::vector<TaskStep> steps = shown_steps(spy);
    return std::any_of(steps.begin(), steps.end(),
                       [&](const TaskStep& s) { return s.kind == kind && s.done == done; });
}

// The file names in a folder, temporaries included.
std::set<std::string> names_in(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    // Lists only the top level of the folder; a std::set sorts the names, so comparisons with an
    // expected set ignore the listing order.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter works only while this object lives; Qt removes an event filter when its filter
    // object is destroyed.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event go on to the widget, so counting does not stop it
        // from drawing.
        return false;
    }
};

// Presses and releases the left button at a point 10 px in from the button's top-left corner, with
// no modifiers.
void click(RoundedButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10)); }

TEST(BackgroundWork, HandsStepsOverInOrderThenTheEnd)
{
    BackgroundWork work;
    std::vector<int> shown;
    std::vector<std::string> events;
    bool ended = false;
    // The first callback runs as the job and reports 20 steps, then fails. The second turns each
    // step into a closure that the window side runs. The third receives how the job ended.
    work.start(
        [](const TaskToken& task) {
            for (int i = 1; i <= 20; ++i)
                task.step(TaskStepKind::FramesDecoded, i, 20);
            // The end callback receives this as an exception_ptr and rethrows it to read the
            // message.
            throw Error("the decoder gave up");
        },
        [&](const TaskStep& step) { return [&shown, step] { shown.push_back(step.done); }; },
        [&](std::exception_ptr failure) {
            ended = true;
            try {
                std::rethrow_exception(failure);
            } catch (const Error& e) {
                events.push_back(e.what());
            }
        });
    EXPECT_TRUE(work.running());
    // qWaitFor processes events while it waits, which is what lets the queued step closures run
    // and the end callback fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, LONG_WAIT_MS));
    EXPECT_FALSE(work.running());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 1);
    // All 20 steps arrived, in order 1 to 20, before the end was reported.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(events, std::vector<std::string>{"the decoder gave up"});
}

// Waiting for the end (as a closing window does) ends the job at once and drops the steps
// still on their way: nothing the job queued reaches the window afterwards.
TEST(BackgroundWork, CancelAndWaitEndsNowAndDropsWhatIsQueued)
{
    BackgroundWork work;
    // Holds the job when it reports atlas step 3. The loop below never ends by itself, so only the
    // cancel can stop it.
    work.hold_at(std::pair(TaskStepKind::AtlasesWritten, 3));
    int shown = 0;
    int posted = 0;
    std::vector<std::string> ends;
    work.start(
        [&work, &posted](const TaskToken& task) {
            // A closure queued for the window from inside the job; it must be dropped along with
            // the steps.
            work.post([&posted] { ++posted; });
            for (int i = 0;; ++i)
                task.step(TaskStepKind::AtlasesWritten, i, 100);
        },
        [&](const TaskStep&) { return [&shown] { ++shown; }; },
        [&](std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const Cancelled&) {
                ends.push_back("cancelled");
            }
        });
    // Returns only after the job has ended and the end callback has run, without the test handing
    // control to the event loop.
    work.cancel_and_wait();
    EXPECT_FALSE(work.running());
    EXPECT_EQ(ends, std::vector<std::string>{"cancelled"});
    // Several rounds give any closure still queued a chance to run; the counts staying at zero
    // show that nothing was left to deliver.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(posted, 0);
    // The end is reported once only, even after the extra event processing.
    EXPECT_EQ(ends.size(), 1u);
}

// A window with one source loaded and its preview moved to frame 5, so that the first frame of
// another load looks different.
struct LoadedWindow {
    ScriptedWindow window;
    TempFolder folder;
    // Declared after folder because its initializer reads folder.path(); members are initialized
    // in declaration order.
    std::filesystem::path previous = folder.path() / "previous.gif";

    LoadedWindow()
    {
        // A copy under a different name, so the messages and labels can tell this source
        // (previous.gif) apart from the later load (orbit.gif).
        std::filesystem::copy_file(SAMPLE_GIF, previous);
        window.load_source(previous);
        settle(window);
        // Five steps from frame 0 leave preview_index at 5, which the tests check is kept.
        for (int i = 0; i < 5; ++i)
            window.manual_next_frame();
    }
};

TEST(WindowWork, LoadShowsFramesAsTheyArriveAndACancelKeepsThePreviousSource)
{
    LoadedWindow loaded;
    ScriptedWindow& window = loaded.window;
    // Snapshots of the loaded state, compared after the load is cancelled to show that nothing
    // changed.
    const FrameList frames_before = window.studio().frames;
    const QImage picture_before = window.preview_canvas->picture();
    const QString estimate_before = window.estimate_label->text();
    // The crop pointer of its own, which the busy one covers for the time of the load.
    const Qt::CursorShape canvas_cursor = window.preview_canvas->cursor().shape();
    ASSERT_NE(canvas_cursor, Qt::BusyCursor);
    QSignalSpy steps(&window, &Vantelle::work_step_shown);
    // The worker pauses after reporting frame 3, so the window can be inspected mid-load.
    window.background_work().hold_at(std::pair(TaskStepKind::FramesDecoded, 3));
    // Installed before the load starts, so paints that happen during the load are counted.
    PaintCounter canvas_paints(*window.preview_canvas);

    window.load_source(SAMPLE_GIF);
    EXPECT_TRUE(window.work_running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_shown(steps, TaskStepKind::FramesDecoded, 3); },
                                LONG_WAIT_MS));
    // The worker waits at frame 3 of 12; the window shows how far it got.
    EXPECT_EQ(window.progress->value(), 3);
    // The sample GIF has 12 frames, and the bar's range is set from the expected frame count.
    EXPECT_EQ(window.progress->maximum(), 12);
    EXPECT_EQ(window.file_label->text(), "Loading orbit.gif: frame 3 of about 12");
    EXPECT_TRUE(window.work_label->isVisible());
    EXPECT_EQ(window.work_label->text(), "Loading orbit.gif: frame 3 of about 12");
    // The first frame is on screen and painted while the load goes on.
    EXPECT_TRUE(window.preview_canvas->picture() != picture_before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas_paints.paints > 0; }, LONG_WAIT_MS));
    // Commands are locked, all but Cancel and playback; the pointer is busy except over Cancel.
    EXPECT_FALSE(window.menuBar()->isEnabled());
    // Every RoundedButton other than Cancel and the playback controls must be disabled while the
    // load runs.
    for (RoundedButton* button : window.findChildren<RoundedButton*>()) {
        const QString text = button->text();
        const bool open = text == "Cancel" || text.contains("Previous") || text == "Play / Pause" ||
                          text.contains("Next");
        EXPECT_EQ(button->disabled(), !open) << text.toStdString();
    }
    EXPECT_TRUE(window.cancel_button->isVisible());
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(window.preview_canvas->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(window.cancel_button->cursor().shape(), Qt::ArrowCursor);
    // The busy pointer is set on each widget, not as an application override, which is what lets
    // the Cancel button keep the arrow.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The arrived frames can be stepped through; the studio still holds the previous source.
    const QImage first_frame = window.preview_canvas->picture();
    // The frames that have already arrived can be browsed while the studio itself still holds the
    // old source, as the next three checks show.
    window.manual_next_frame();
    EXPECT_TRUE(window.preview_canvas->picture() != first_frame);
    EXPECT_EQ(window.studio().source_path, loaded.previous);
    EXPECT_EQ(window.studio().frames, frames_before);
    EXPECT_EQ(window.studio().preview_index, 5);

    // Escape stops the load at the frame it waits at.
    QTest::keyClick(&window, Qt::Key_Escape);
    // Escape cancels the load; the wait ends once the worker has stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.work_running(); }, LONG_WAIT_MS));
    std::vector<int> decoded;
    for (const TaskStep& step : shown_steps(steps))
        if (step.kind == TaskStepKind::FramesDecoded)
            decoded.push_back(step.done);
    // The worker was held at frame 3, so no later decode step was shown.
    EXPECT_EQ(decoded, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.work_label->text(), "Stopped loading orbit.gif; previous.gif stays loaded.");
    // Everything shows the previous source as before.
    EXPECT_EQ(window.studio().source_path, loaded.previous);
    EXPECT_EQ(window.studio().frames, frames_before);
    EXPECT_EQ(window.studio().preview_index, 5);
    EXPECT_EQ(window.file_label->text(), "previous.gif");
    EXPECT_TRUE(window.preview_canvas->picture() == picture_before);
    EXPECT_EQ(window.estimate_label->text(), estimate_before);
    // The bar's range goes back to 1 once no work is running.
    EXPECT_EQ(window.progress->maximum(), 1);
    EXPECT_FALSE(window.cancel_button->isVisible());
    EXPECT_TRUE(window.menuBar()->isEnabled());
    for (RoundedButton* button : window.findChildren<RoundedButton*>())
        EXPECT_FALSE(button->disabled()) << button->text().toStdString();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window.preview_canvas->cursor().shape(), canvas_cursor);
    EXPECT_EQ(window.recent_files().front(), loaded.previous);

    // Nothing of the stopped load lingers: the next one goes through.
    window.background_work().hold_at(std::nullopt);
    window.load_source(SAMPLE_GIF);
    settle(window);
    EXPECT_EQ(window.studio().frames.size(), 12u);
    EXPECT_EQ(window.file_label->text(), "orbit.gif");
    EXPECT_FALSE(window.work_label->isVisible());
}

// A source that splits into three atlases of four frames.
void split_in_three(Vantelle& window)
{
    // With the sample's 12 frames and at most 4 frames per atlas, the export writes 3 atlases.
    window.set_setting(&ExportSettings::split_var, true);
    window.set_setting(&ExportSettings::max_frames_per_atlas_var, "4");
}

TEST(WindowWork, AStoppedExportNamesTheFilesItWroteWholeAndLeavesTheRestAsTheyWere)
{
    LoadedWindow loaded;
    ScriptedWindow& window = loaded.window;
    split_in_three(window);
    const std::filesystem::path out = loaded.folder.path() / "out";
    std::filesystem::create_directory(out);
    // An earlier export's script: scripts come after the atlases, so a stop leaves it alone.
    std::ofstream(out / "previous_basic_loop.lsl") << "earlier";
    window.folder_answer = QString::fromStdString(out.string());
    QSignalSpy steps(&window, &Vantelle::work_step_shown);
    // Holds the export once the first atlas has been reported written.
    window.background_work().hold_at(std::pair(TaskStepKind::AtlasesWritten, 1));

    window.export_assets();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_shown(steps, TaskStepKind::AtlasesWritten, 1); },
                                LONG_WAIT_MS));
    EXPECT_EQ(window.progress->maximum(), 3);
    EXPECT_EQ(window.progress->value(), 1);
    EXPECT_EQ(window.work_label->text(), "Exporting: 1 of 3 atlases written");
    click(window.cancel_button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.work_running(); }, LONG_WAIT_MS));

    std::vector<int> written_steps;
    for (const TaskStep& step : shown_steps(steps))
        written_steps.push_back(step.done);
    // A 0-of-3 step is shown when the export starts, then 1 when the first atlas is done; the hold
    // stops any later step.
    EXPECT_EQ(written_steps, (std::vector<int>{0, 1}));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Information);
    const QString text = window.messages[0].second;
    const QString head = "Export stopped. These files were written whole:\n  ";
    ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
    // The first line after the header names the single atlas that was written.
    const QString atlas = text.mid(head.size()).section('\n', 0, 0);
    // Part 01, 02 or 03 is accepted, since the test does not fix which part is written first.
    EXPECT_TRUE(QRegularExpression("^previous_sl_atlas_\\d+x\\d+_part_0[123]\\.png$")
                    .match(atlas)
                    .hasMatch())
        << atlas.toStdString();
    EXPECT_TRUE(text.endsWith("\nEvery other file of this export is as it was before."));
    // Exactly that atlas, whole, and the earlier script untouched; no temporary is left.
    EXPECT_EQ(names_in(out),
              (std::set<std::string>{atlas.toStdString(), "previous_basic_loop.lsl"}));
    // The atlas loads as an image, so it was written whole.
    EXPECT_FALSE(QImage(QString::fromStdString((out / atlas.toStdString()).string())).isNull());
    EXPECT_EQ(testing_support::read_file_bytes(out / "previous_basic_loop.lsl"), "earlier");
    EXPECT_EQ(window.work_label->text(), "Export stopped.");

    // The same export again, left alone, completes.
    window.background_work().hold_at(std::nullopt);
    window.export_assets();
    // settle lets the export run to its end, and the completion message then arrives as the second
    // message.
    settle(window);
    ASSERT_EQ(window.messages.size(), 2u);
    EXPECT_EQ(
        window.messages[1].second,
        "Export complete.\n\nPut one script in the prim: previous_multi_atlas_controller.lsl. "
        "It plays the 3 atlases in turn; the single-atlas scripts cannot play a split "
        "export.");
    const std::set<std::string> names = names_in(out);
    // All 3 atlases of the split are present after the full export.
    EXPECT_EQ(std::count_if(
                  names.begin(), names.end(),
                  [](const std::string& name) { return name.starts_with("previous_sl_atlas_"); }),
              3);
    EXPECT_TRUE(names.count("previous_multi_atlas_controller.lsl"));
    // This time the export reaches the scripts and rewrites the earlier one.
    EXPECT_NE(testing_support::read_file_bytes(out / "previous_basic_loop.lsl"), "earlier");
    EXPECT_EQ(window.progress->value(), 3);
}

TEST(WindowWork, ClosingDuringWorkAsksAndStopsOnlyOnYes)
{
    struct Row {
        const char* name;
        std::function<void(ScriptedWindow&, const std::filesystem::path& folder)> start;
        TaskStep hold;
        const char* question;
    };
    // Each row starts one kind of work and holds it at a given step. The total in hold is 0
    // because only kind and done are passed to hold_at and matched by has_shown.
    const Row table[] = {
        {"load",
         [](ScriptedWindow& w, const std::filesystem::path&) { w.load_source(SAMPLE_GIF); },
         {TaskStepKind::FramesDecoded, 2, 0},
         "The load of orbit.gif is still running. Stop it and close Vantelle?"},
        {"export",
         [](ScriptedWindow& w, const std::filesystem::path& folder) {
             split_in_three(w);
             w.folder_answer = QString::fromStdString((folder / "out").string());
             w.export_assets();
         },
         {TaskStepKind::AtlasesWritten, 1, 0},
         "The export is still running. Stop it and close Vantelle?"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        LoadedWindow loaded;
        ScriptedWindow& window = loaded.window;
        const FrameList frames_before = window.studio().frames;
        QSignalSpy steps(&window, &Vantelle::work_step_shown);
        window.background_work().hold_at(std::pair(row.hold.kind, row.hold.done));
        row.start(window, loaded.folder.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return has_shown(steps, row.hold.kind, row.hold.done); },
                                    LONG_WAIT_MS));

        // Answering no to the stop question must refuse the close and leave the work running with
        // the window shown.
        window.stop_answer = false;
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.work_running());
        EXPECT_TRUE(window.isVisible());

        // Answering yes stops the work and lets the window close.
        window.stop_answer = true;
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.work_running());
        EXPECT_FALSE(window.isVisible());
        // The question was asked once per close attempt, with the same text both times.
        EXPECT_EQ(window.stop_questions, QStringList(2, row.question));
        EXPECT_TRUE(window.messages.empty());
        // Closing during the load does not replace the previously loaded frames.
        EXPECT_EQ(window.studio().frames, frames_before);
        // Nothing half written is left under any name.
        if (std::filesystem::exists(loaded.folder.path() / "out")) {
            for (const std::string& name : names_in(loaded.folder.path() / "out"))
                EXPECT_EQ(name.find("vantelle-partial"), std::string::npos) << name;
        }
    }
}

TEST(WindowWork, ACancelledBatchTellsHowManyFilesItDidAndReloadsTheSource)
{
    LoadedWindow loaded;
    ScriptedWindow& window = loaded.window;
    TempFolder folder;
    for (const char* name : {"one.gif", "two.gif", "three.gif"}) {
        std::filesystem::copy_file(SAMPLE_GIF, folder.path() / name);
        // The three copies are queued as the files the batch dialog returns, in this order.
        window.batch_answer << QString::fromStdString((folder.path() / name).string());
    }
    window.folder_answer = QString::fromStdString((folder.path() / "out").string());
    QSignalSpy steps(&window, &Vantelle::work_step_shown);
    // The worker waits as the second file begins; a cancel ends the batch once it is done.
    window.background_work().hold_at(std::pair(TaskStepKind::FilesStarted, 1));
    window.batch_process();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_shown(steps, TaskStepKind::FilesStarted, 1); },
                                LONG_WAIT_MS));
    EXPECT_EQ(window.work_label->text(), "Batch: file 2 of 3");
    click(window.cancel_button);
    // A cancel does not stop the current file at once: the label marks it as stopping while the
    // second file finishes.
    EXPECT_EQ(window.work_label->text(), "Batch: file 2 of 3   (stopping)");
    settle(window);

    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].first, ScriptedWindow::MessageKind::Information);
    EXPECT_EQ(window.messages[0].second, "Batch stopped after 2 of 3 files.");
    // The second file's script was written and the third was never started.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "out" / "two_basic_loop.lsl"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "out" / "three_basic_loop.lsl"));
    // After the batch, the source that was loaded before it is shown again.
    EXPECT_EQ(window.studio().source_path, loaded.previous);
    EXPECT_EQ(window.file_label->text(), "previous.gif");
}

} // namespace
} // namespace vantelle
