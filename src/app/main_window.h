#pragma once

#include "app/background_work.h"
#include "app/key_first_receiver.h"
#include "app/rounded_button.h"
#include "atlas/estimate.h"
#include "imaging/resample_scratch.h"
#include "preview/preview_fit.h"
#include "selection/crop_drag.h"
#include "studio/studio.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QMenu;
class QGridLayout;
class QLabel;
class QProgressBar;
class QScrollArea;
class QTimer;

namespace vantelle {

class CommandLock;
class FlowLayout;
class InWorldView;
class LoadingDisplay;
class PreviewCanvas;
class PrettyCheckBox;
class StartupGate;

// The main window. It owns the Studio, shows it, and turns clicks into calls of the core; the
// core does the work. Dialogs go through the protected hooks so tests can answer them.
//
// Loads, exports and batches run on a worker thread (BackgroundWork) while the window keeps
// painting, its commands locked and a Cancel button beside the progress bar. The worker never
// shares the window's Studio: a load decodes into a copy that replaces the window's on
// success, an export reads a copy taken when it starts, and a batch works on a copy of its own
// and sends the window a copy of each file it has loaded. Copies share the frames; no pixel is
// copied.
class Vantelle : public QMainWindow {
    Q_OBJECT
public:
    Vantelle();
    ~Vantelle() override;

    // False when the start-up gate was closed without accepting: nothing was built.
    bool started() const { return started_; }

    // Someone to answer the start-up gate in the user's place: once the gate is up and waiting,
    // the driver gets it and may step, tick, press or close it. Tests and vantelle-screenshot
    // set one; the program never does, and without one the gate waits for the user.
    using GateDriver = std::function<void(StartupGate& gate)>;
    static void set_startup_gate_driver(GateDriver driver);

    const Studio& studio() const { return studio_; }

    using TextSetting = std::string ExportSettings::*;
    using BoolSetting = bool ExportSettings::*;
    // Writes a setting as a step of the program does: its control shows the new value, and a
    // write to one of the observed settings schedules a refresh, also when nothing changed.
    void set_setting(TextSetting setting, const QString& text);
    void set_setting(BoolSetting setting, bool on);
    // Makes every control show its setting as the studio holds it now, announcing nothing.
    void sync_controls();

    // How many times refresh_outputs has run; each trigger runs it once at idle time.
    int refresh_runs() const { return refresh_runs_; }

    // Asks for a file and loads it; a cancelled dialog changes nothing.
    void open_source();
    // Asks for a folder and loads the image sequence in it.
    void open_image_folder();
    // Starts loading a GIF, video, image or folder of images and returns; the frames show in the
    // preview as they are decoded. Once loaded, the controls that depend on the source are reset; a
    // failure shows "Could not load file:" and keeps the previous source's labels and choices; a
    // cancelled load keeps the previous source whole. Does nothing while other work runs.
    void load_source(const std::filesystem::path& path);
    // The same for one source, or several image files as one sequence (see load_sources).
    void load_sources(const std::vector<std::filesystem::path>& paths);
    // Recomputes the estimate, warning and info lines. The estimate is computed on a worker
    // thread so the window never waits for it; its lines change when it is ready, and only the
    // latest request's figures are ever shown.
    void refresh_outputs();
    void update_estimate();
    // Whether the latest estimate requested is not shown yet.
    bool estimate_pending() const { return shown_estimate_ != requested_estimate_->load(); }
    // Whether the in-world view waits for a playback it asked for.
    bool in_world_pending() const;
    void update_info_label();
    // Asks for a folder and starts writing the atlases and scripts there; reports the outcome
    // when done. A cancelled export names the files it wrote whole.
    void export_assets();
    // Converts many GIFs into one folder with the current settings, then reloads the source.
    // Cancelling stops the batch after the file at hand.
    void batch_process();
    bool batch_running() const { return batch_running_ && work_.running(); }
    // Whether a load, export or batch is under way (until the window has taken its result in).
    bool work_running() const { return work_.running(); }
    // Asks the work under way to stop at its next step (the Cancel button and Escape).
    void cancel_work();
    // The worker, for tests that hold it part way.
    BackgroundWork& background_work() { return work_; }
    void maximize_window();
    // The smallest the window may be made, in the display's own pixels whatever its scale: a
    // screen scaled up to 150 % fits the same window as one at 100 %.
    static QSize minimum_window_size(double device_pixel_ratio);

    // The information displays, also reached from the footer links. Each call opens another
    // window, none modal, owned by the main window.
    void show_terms();
    void show_privacy();
    void show_text_window(const QString& title, const QString& body);
    // The About box: name, version, credits, the maker's website and the Second Life disclaimer.
    void show_about();

    // The preview: showing, playing and stepping through the loaded frames, each at its own
    // duration; with no frames loaded every one of these does nothing.
    void show_preview_frame();
    void toggle_preview();
    void stop_preview();
    void schedule_preview();
    void next_preview_frame();
    void manual_previous_frame();
    void manual_next_frame();
    // One frame per wheel event whatever its size: back for a turn away from the user
    // (positive delta), forward otherwise. Stops playback.
    void on_mousewheel_scrub(int delta);
    // The frame on screen becomes the start or end of the frame range.
    void use_current_as_start();
    void use_current_as_end();

    // Crop editing with the left button on the preview, positions in canvas pixels: a press
    // starts a new box, moves the box or moves its nearest edge; with Shift held it always
    // starts a new box. Every drag step redraws and
    // recomputes the estimate at once; the release brings the box back into the frame and
    // makes the drag one step to undo.
    void on_crop_mouse_down(QPoint position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void on_crop_mouse_drag(QPoint position);
    void on_crop_mouse_up(QPoint position);
    // Sets the crop box as a release of the mouse would leave it (validated, drawn, estimated,
    // one step to undo); does nothing with nothing loaded.
    void set_crop_box(const CropBox& box);
    // The crop box becomes the whole frame, one step to undo; nothing with nothing loaded.
    void reset_crop();
    // Steps back or forth through the crop changes of this source (Ctrl+Z, Ctrl+Shift+Z or
    // Ctrl+Y); nothing when there is no step that way or a drag is under way.
    void undo_crop();
    void redo_crop();
    // The frame pixel under a canvas point, (0, 0) with nothing loaded.
    ImagePoint canvas_to_image_xy(QPoint position) const;
    // The pointer shape over a canvas point: what a press there would do.
    Qt::CursorShape crop_cursor_at(QPoint position,
                                   Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    // The preview's right-click menu: reset, undo and redo of the crop.
    QMenu* crop_menu = nullptr;

    // Loads what a drop onto the window delivered: the dropped text with blanks and the braces
    // around a path with spaces taken off both ends. Several files at once name no file, and
    // the load says so.
    void _on_drop(const QString& text);

    // The "Recent Files" submenu of the File menu.
    QMenu* recent_menu = nullptr;
    // The files loaded last, newest first, as the submenu shows them.
    const std::vector<std::filesystem::path>& recent_files() const { return recent_files_; }
    // Puts a successfully loaded file at the top of the list, saves the list and shows it.
    void add_recent_file(const std::filesystem::path& path);
    void refresh_recent_menu();

    // The preview's "In Second Life" view, under the play bar: while it is on and has its
    // playback, the preview plays and steps through that instead of the source's frames.
    InWorldView* in_world_view = nullptr;

    // Where the frame on screen was drawn on the preview canvas.
    ImageDrawInfo image_draw_info;
    // The playback timer: single-shot, so at most one step is ever pending.
    QTimer* preview_job = nullptr;

    QLabel* file_label = nullptr;
    PreviewCanvas* preview_canvas = nullptr;
    QLabel* info_label = nullptr;
    QLabel* estimate_label = nullptr;
    QLabel* warning_label = nullptr;
    QComboBox* start_combo = nullptr;
    QComboBox* end_combo = nullptr;
    // Offered only while every frame of the range is opaque.
    QWidget* opaque_check = nullptr;
    QProgressBar* progress = nullptr;
    // Beside the progress bar while work runs.
    RoundedButton* cancel_button = nullptr;
    // Under the progress bar: the step the work is at, or how the last work ended when there
    // is something to tell; hidden when empty.
    QLabel* work_label = nullptr;

signals:
    // Each step of the work after the window has shown it, in the order they happened.
    void work_step_shown(int kind, int done, int total);
    // The window has taken in the end of a load, export or batch.
    void work_finished();

protected:
    enum class MessageKind { Information, Warning, Critical };

    virtual QStringList choose_open_files();
    virtual QString choose_image_folder();
    virtual QString choose_export_folder();
    virtual QStringList choose_batch_files();
    virtual QString choose_batch_folder();
    // A message box titled "Vantelle".
    virtual void show_message(MessageKind kind, const QString& text);
    // A message box with a title of its own; show_message comes here with "Vantelle".
    virtual void show_titled_message(MessageKind kind, const QString& title, const QString& text);
    // Asked when the window is closed during work: true stops the work and closes.
    virtual bool ask_to_stop_work(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Start-up steps.
    void _apply_window_icon();
    void _try_enable_windows_rounded_corners();
    // Gives a secondary window the program's icons; without icon files it keeps Qt's default.
    void _apply_icon_to_toplevel(QWidget* win);
    void _build_theme();
    bool _show_startup_gate();
    void _build_ui();
    void _build_menu();
    void _bind_shortcuts();
    void _try_enable_drag_drop();
    QWidget* _build_title_bar();
    QWidget* _build_left_card();
    QWidget* _build_play_bar(QWidget* card);
    // The in-world view's toggle and distance at the end of the preview's toolbar.
    void _build_in_world_controls(QWidget* toolbar, FlowLayout* tools);
    QWidget* _build_bottom_bar(QWidget* card);
    QScrollArea* _build_settings_panel();
    void _fill_settings_rows(QGridLayout* grid);
    void _set_up_change_propagation();

    // Control factories.
    RoundedButton* _rounded_button(QWidget* master, const QString& text,
                                   RoundedButton::Command command = {}, bool accent = false,
                                   int width = 0);
    int _combo(QGridLayout* grid, int row, const QString& label, TextSetting setting,
               const QStringList& values);
    int _spin(QGridLayout* grid, int row, const QString& label, TextSetting setting, int low,
              int high);
    PrettyCheckBox* _pretty_checkbox(QWidget* parent, const QString& text, BoolSetting setting,
                                     std::function<void()> command = {});
    // Enables the opaque atlas check box only while the frames of the range are all opaque.
    void _offer_opaque_atlas();
    // What follows every write of a text setting, by the user or the program.
    void _setting_written(TextSetting setting);

    // Long work. Locks the commands except `also_open` and the Cancel button, runs `job` on
    // the worker and `on_end` back here. `what` names the work in the question on closing;
    // `first_text` is the status line until the first step.
    void _start_work(const QString& what, const QString& first_text, BackgroundWork::Job job,
                     BackgroundWork::StepRelay relay, BackgroundWork::EndHandler on_end,
                     std::vector<QWidget*> also_open = {});
    void _set_work_text(const QString& text);
    // Puts the settings panel back where it was when the work started, unless the user has
    // scrolled it since.
    void _restore_panel_scroll();
    // Scrolls the card or panel that holds a newly focused control so that it shows whole.
    void _scroll_to_focus(QWidget* focused);
    // A wheel over a choice or spin box that has no focus scrolls the panel it is in instead.
    bool _pass_wheel_to_panel(QWidget* control, QEvent* wheel);
    // A load that runs `then` once it has ended, however it ended.
    void _load_source_then(const std::vector<std::filesystem::path>& paths,
                           std::function<void()> then);
    void _show_load_step(const TaskStep& step, const FrameList& newcomers);
    void _end_load(std::exception_ptr failure, const std::shared_ptr<Studio>& loaded,
                   const std::filesystem::path& path);
    // `settings` are those the export ran with, which the completion message's guidance reads.
    void _end_export(std::exception_ptr failure, const std::vector<std::string>& written,
                     const std::filesystem::path& target, const std::string& stem,
                     const ExportSettings& settings);

    // Loading and showing.
    void _show_loaded_source();
    // The frames the preview steps through: those decoded so far while a source loads, the
    // studio's otherwise; and the position among them.
    const FrameList& _preview_frames() const;
    int& _preview_position();
    // Whether the preview shows the in-world view's playback; how many pictures the preview
    // steps through.
    bool _showing_in_world() const;
    int _preview_count() const;
    // Shows timeline entry `position` of the in-world playback.
    void _show_in_world_picture();
    // Asks the in-world view for the playback of the studio as it is now.
    void _request_in_world();
    // Stops playback and moves the preview by `step`.
    void _step_preview(int (*step)(int index, int count));
    // Writes the frame on screen into the range start or end.
    void _use_current_as(TextSetting setting);
    // The crop box in canvas coordinates of the frame on screen, when there is one.
    std::optional<QRectF> draw_crop_rectangle() const;
    void _build_crop_menu();
    // Draws and estimates the crop box the studio now holds.
    void _show_crop_box();
    Size first_frame_size() const;
    void show_progress(int done, int total);
    void schedule_refresh();

    Studio studio_;
    // Shows the texts of estimate request `request` if it is still the latest.
    void _show_estimate(std::uint64_t request, const EstimateTexts& texts);

    QThreadPool estimate_pool_;
    std::filesystem::path recent_path_;
    std::vector<std::filesystem::path> recent_files_;
    // The number of the latest estimate request, shared with the worker so that it can skip
    // requests already overtaken; and the number of the one on screen.
    std::shared_ptr<std::atomic<std::uint64_t>> requested_estimate_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t shown_estimate_ = 0;
    // The scaled picture on the preview and what it shows: a redraw of the same frame at the
    // same size, as every crop drag step asks for, reuses it. The frame is held, so a reused
    // picture can never belong to a newer frame at the same address.
    QImage preview_photo_;
    FramePtr preview_photo_frame_;
    Size preview_photo_size_;
    // Playback scales frame after frame to one size: the weights and rows are kept.
    ResampleScratch preview_scratch_;
    // The crop drag in progress, if any, and the crop box before it.
    std::optional<CropDrag> drag_;
    std::optional<CropBox> crop_before_drag_;
    // One step per control that makes it show its setting; sync_controls runs them all.
    std::vector<std::function<void()>> control_syncs_;
    std::optional<QIcon> _window_icon_image;
    // The gate while it waits: it holds all input, so windows opened from its links are its own.
    QPointer<StartupGate> startup_gate_;
    inline static GateDriver startup_gate_driver_;
    bool started_ = false;
    bool batch_running_ = false;
    int refresh_runs_ = 0;

    // The work under way and what the window shows of it.
    QString work_name_;
    QString work_text_;
    std::unique_ptr<CommandLock> work_lock_;
    std::unique_ptr<LoadingDisplay> loading_;
    // The frames a load has decoded so far, and the preview's position among them.
    bool loading_source_ = false;
    FrameList arrived_frames_;
    int arrived_index_ = 0;
    // The preview as it was when the load began, put back when the load does not succeed.
    QImage before_load_picture_;
    QPoint before_load_origin_;
    std::optional<QRectF> before_load_crop_;
    ImageDrawInfo before_load_draw_info_;
    // The two scrolling columns: the left card and the settings panel.
    QScrollArea* card_scroll_ = nullptr;
    QScrollArea* settings_scroll_ = nullptr;
    // Where the settings panel stood when work scrolled it to the status line, and whether the
    // user has moved it since.
    std::optional<int> panel_scroll_before_work_;
    bool panel_scrolled_by_user_ = false;
    // The playback buttons, which stay usable while a source loads.
    std::vector<QWidget*> playback_buttons_;
    // Set once the window goes: work that ends then tells nobody.
    bool closing_ = false;
    // The shortcut action for a key press inside the window, if the key is one.
    // `receiver` is the control that got the key first.
    std::function<void()> _shortcut_for(const QKeyEvent& key, const QWidget& receiver);
    // So that one key press acts, and one release counts, once however far it travels up.
    KeyFirstReceiver key_presses_;
    KeyFirstReceiver key_releases_;
    // Last, so that it is destroyed first, with whatever its job still had queued.
    BackgroundWork work_;
};

} // namespace vantelle
