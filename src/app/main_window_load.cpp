#include "app/in_world_view.h"
#include "app/loading_display.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "base/path_text.h"
#include "preview/playback.h"
#include "preview/preview_canvas.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

namespace vantelle {

QStringList Vantelle::choose_open_files()
{
    // Several image files chosen together are the frames of one sequence.
    return QFileDialog::getOpenFileNames(
        this, "Choose a GIF, WebP, PNG, video or the images of a sequence", QString(),
        "Animations, videos and images (*.gif *.webp *.png *.apng *.mp4 *.mov *.avi *.webm *.mkv "
        "*.jpg *.jpeg *.bmp *.tif *.tiff *.tga);;Image sequence (*.png *.jpg *.jpeg *.bmp *.tif "
        "*.tiff *.tga);;All files (*.*)");
}

QString Vantelle::choose_image_folder()
{
    return QFileDialog::getExistingDirectory(this, "Choose a folder of images");
}

void Vantelle::open_source()
{
    const QStringList chosen = choose_open_files();
    if (chosen.isEmpty())
        return;
    std::vector<std::filesystem::path> paths;
    for (const QString& file : chosen)
        paths.push_back(path_from_qt(file));
    load_sources(paths);
}

void Vantelle::open_image_folder()
{
    const QString folder = choose_image_folder();
    if (!folder.isEmpty())
        load_source(path_from_qt(folder));
}

void Vantelle::load_source(const std::filesystem::path& path) { _load_source_then({path}, {}); }

void Vantelle::load_sources(const std::vector<std::filesystem::path>& paths)
{
    _load_source_then(paths, {});
}

void Vantelle::_load_source_then(const std::vector<std::filesystem::path>& paths,
                                 std::function<void()> then)
{
    if (work_.running() || paths.empty())
        return;
    stop_preview();
    // A sequence is named by its folder, or by its first file.
    const std::filesystem::path path = without_trailing_separator(paths.front());
    const QString name = qt_path(path.filename());
    loading_ = std::make_unique<LoadingDisplay>(*progress, *file_label, name);
    loading_source_ = true;
    arrived_frames_.clear();
    arrived_index_ = 0;
    before_load_picture_ = preview_canvas->picture();
    before_load_origin_ = preview_canvas->origin();
    before_load_crop_ = preview_canvas->crop_outline();
    before_load_draw_info_ = image_draw_info;
    // The worker loads into a copy, so the window's studio stays whole for a cancel; the copy
    // shares the frames and carries the settings a load reads (the video's sampling rate).
    auto loaded = std::make_shared<Studio>(studio_);
    _start_work(
        "The load of " + name, loading_->text(0, 0),
        [loaded, paths](const TaskToken& task) { vantelle::load_sources(*loaded, paths, task); },
        // Runs on the worker, which owns the copy's frame list: the frames decoded since the
        // last step go to the window with the step, shared, never copied.
        [this, loaded, sent = std::size_t{0}](const TaskStep& step) mutable {
            FrameList newcomers;
            const FrameList& frames = loaded->frames;
            if (step.kind == TaskStepKind::FramesDecoded && frames.size() > sent) {
                newcomers.assign(frames.begin() + static_cast<std::ptrdiff_t>(sent), frames.end());
                sent = frames.size();
            }
            return [this, step, newcomers = std::move(newcomers)] {
                _show_load_step(step, newcomers);
            };
        },
        [this, loaded, path, then = std::move(then)](std::exception_ptr failure) {
            _end_load(failure, loaded, path);
            if (then)
                then();
        },
        playback_buttons_);
}

void Vantelle::_show_load_step(const TaskStep& step, const FrameList& newcomers)
{
    if (step.kind == TaskStepKind::FramesDecoded) {
        loading_->show(step.done, step.total);
        _set_work_text(loading_->text(step.done, step.total));
    }
    const bool first = arrived_frames_.empty() && !newcomers.empty();
    arrived_frames_.insert(arrived_frames_.end(), newcomers.begin(), newcomers.end());
    // The first frame shows as soon as it is there; later ones when the user steps or plays.
    if (first)
        show_preview_frame();
    emit work_step_shown(static_cast<int>(step.kind), step.done, step.total);
}

void Vantelle::_end_load(std::exception_ptr failure, const std::shared_ptr<Studio>& loaded,
                         const std::filesystem::path& path)
{
    const bool was_playing = studio_.preview_running;
    const int position = arrived_index_;
    const bool arrivals_shown = !arrived_frames_.empty();
    stop_preview();
    loading_source_ = false;
    arrived_frames_.clear();
    loading_.reset();
    _set_work_text(QString());
    const auto put_back_preview = [this] {
        image_draw_info = before_load_draw_info_;
        preview_canvas->show_picture(before_load_picture_, before_load_origin_, before_load_crop_);
    };
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        // The window's studio was never touched: the previous source is loaded as it was.
        put_back_preview();
        _set_work_text("Stopped loading " + qt_path(path.filename()) + "; " +
                       (studio_.source_path
                            ? qt_path(studio_.source_path->filename()) + " stays loaded."
                            : QString("nothing is loaded.")));
        return;
    } catch (const std::exception& e) {
        // As after a stop: the previous source stays whole, frames, crop and settings, so the
        // picture on screen is one every command can work on. What the failed load decoded
        // goes with its copy.
        put_back_preview();
        show_message(MessageKind::Critical,
                     "Could not load file:\n" +
                         qt_text(failure_text(e, "load " + path_to_utf8(path.filename()))));
        return;
    }
    // The settings are the window's, with those the load writes; the window's are not shown
    // as changed during the load, but a program step may have written them.
    ExportSettings settings = std::move(studio_.settings);
    studio_ = std::move(*loaded);
    for (const TextSetting setting : SETTINGS_WRITTEN_BY_LOAD)
        settings.*setting = studio_.settings.*setting;
    studio_.settings = std::move(settings);
    // The old source's frames went with the old studio.
    give_back_frame_memory();
    // A folder, or the first file of a sequence chosen file by file.
    add_recent_file(*studio_.source_path);
    _show_loaded_source();
    // Whoever stepped or played through the frames as they came keeps their place.
    if (arrivals_shown && position != 0) {
        studio_.preview_index =
            clamped_preview_index(position, static_cast<int>(studio_.frames.size()));
        show_preview_frame();
    }
    if (was_playing)
        toggle_preview();
}

// The core has loaded a source and reset what depends on it; bring every control that shows
// the studio up to date.
void Vantelle::_show_loaded_source()
{
    stop_preview();
    // What it played was another source's export; the refresh below asks for this one's.
    in_world_view->clear();
    QStringList indices;
    for (std::size_t i = 0; i < studio_.frames.size(); ++i)
        indices << QString::number(i);
    for (QComboBox* box : {start_combo, end_combo}) {
        box->clear();
        box->addItems(indices);
    }
    sync_controls();
    // The load wrote these settings; each write schedules a refresh of its own.
    for (const TextSetting setting : SETTINGS_WRITTEN_BY_LOAD)
        _setting_written(setting);
    file_label->setText(qt_path(studio_.source_path->filename()));
    show_preview_frame();
    refresh_outputs();
}

} // namespace vantelle
