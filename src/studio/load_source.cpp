#include "studio/load_source.h"

#include "frames/keeping_sink.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/failure_text.h"
#include "base/lenient_parse.h"
#include "base/path_text.h"
#include "frames/rgba_cache.h"
#include "platform/freed_memory.h"
#include "sources/apng_loader.h"
#include "sources/gif_loader.h"
#include "sources/image_sequence_loader.h"
#include "sources/video_loader.h"
#include "sources/webp_loader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

namespace vantelle {

bool is_gif_path(const std::filesystem::path& path) { return lower_case_extension(path) == ".gif"; }

void give_back_frame_memory() { return_freed_memory(); }

namespace {

// What was remembered about the old frames goes with them.
void drop_source_frames(Studio& studio)
{
    studio.frames.clear();
    studio.video.reset();
    studio.sequence_files.clear();
    studio.frame_results = std::make_shared<FrameResults>();
    // The boxes belong to the old frames' size; the new source starts with its whole frame.
    studio.crop_history.clear();
    // The new frames' pictures get a cache of their own; the old one goes with the old frames.
    studio.frame_cache = RgbaCache::make();
    give_back_frame_memory();
}

// An allocation that fails anywhere in a decoder (a frame, a copy, a library's buffer) ends the
// load with a sentence naming the source; an Error already says what went wrong.
template <typename Decode>
void decode_naming_memory(const std::filesystem::path& path, Decode&& decode)
{
    try {
        decode();
    } catch (const std::bad_alloc& e) {
        throw Error(failure_text(e, "load " + path_to_utf8(path.filename())));
    } catch (const std::length_error& e) {
        throw Error(failure_text(e, "load " + path_to_utf8(path.filename())));
    }
}

// Runs `load` (which drops the current source and decodes another); when it is stopped, puts
// the studio back as it was before, frames, crop, settings and what was remembered included.
// The previous frames are shared, not copied, but stay in memory until the load ends.
template <typename Load> void load_or_keep_previous(Studio& studio, Load&& load)
{
    Studio previous = studio;
    const auto let_go_of_previous = [&] {
        previous = Studio{};
        give_back_frame_memory();
    };
    try {
        load();
    } catch (const Cancelled&) {
        studio = std::move(previous);
        let_go_of_previous();
        throw;
    } catch (...) {
        let_go_of_previous();
        throw;
    }
    let_go_of_previous();
}

// Runs `decode` into the studio's frame list through a sink that keeps the pictures, or that
// shows each to `pass` and lets it go. False when `pass` refused the source.
template <typename Decode>
bool decode_through_sink(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                         const PictureVisitor* pass, Decode&& decode)
{
    if (pass) {
        PassingSink sink(path, studio.frames, *pass, task, studio.frame_budget);
        decode_naming_memory(path, [&] { decode(sink); });
        return !sink.refused();
    }
    KeepingSink sink(path, studio.frames, task, studio.frame_budget, studio.frame_cache);
    decode_naming_memory(path, [&] { decode(sink); });
    return true;
}

// The steps of a load of a GIF, WebP or PNG around `decode`, which hands its frames to a sink.
template <typename Decode>
bool load_animation_with(Studio& studio, const std::filesystem::path& path, SourceKind kind,
                         const TaskToken& task, const PictureVisitor* pass, Decode&& decode)
{
    bool loaded = false;
    load_or_keep_previous(studio, [&] {
        studio.preview_running = false;
        studio.source_path = path;
        studio.source_kind = kind;
        drop_source_frames(studio);
        loaded = decode_through_sink(studio, path, task, pass, decode);
        if (loaded)
            after_load_source(studio);
    });
    return loaded;
}

bool load_gif_to(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                 const PictureVisitor* pass)
{
    return load_animation_with(studio, path, SourceKind::Gif, task, pass,
                               [&](FrameSink& sink) { decode_gif(path, sink); });
}

bool load_webp_to(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                  const PictureVisitor* pass)
{
    return load_animation_with(studio, path, SourceKind::Webp, task, pass,
                               [&](FrameSink& sink) { decode_webp(path, sink); });
}

bool load_apng_to(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                  const PictureVisitor* pass)
{
    return load_animation_with(studio, path, SourceKind::Png, task, pass,
                               [&](FrameSink& sink) { decode_apng(path, sink); });
}

} // namespace

void load_gif(Studio& studio, const std::filesystem::path& path, const TaskToken& task)
{
    load_gif_to(studio, path, task, nullptr);
}

void load_webp(Studio& studio, const std::filesystem::path& path, const TaskToken& task)
{
    load_webp_to(studio, path, task, nullptr);
}

void load_apng(Studio& studio, const std::filesystem::path& path, const TaskToken& task)
{
    load_apng_to(studio, path, task, nullptr);
}

namespace {

// How a video is sampled under the studio's settings: at least one frame a second.
struct VideoSampling {
    double rate = 10.0;
    int duration_ms = 100;
};

// A rate as the loaders use it: at least one frame a second.
double clamped_rate(const std::string& text)
{
    const double rate = safe_float(text, 10.0);
    return std::isnan(rate) ? 1.0 : std::max(1.0, rate);
}

VideoSampling video_sampling(const ExportSettings& settings)
{
    const double rate = clamped_rate(settings.video_sample_fps_var);
    return {rate, frame_duration_ms(settings.video_sample_fps_var)};
}

bool load_video_to(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                   const PictureVisitor* pass)
{
    if (!video_decoding_available())
        throw Error(VIDEO_MODULE_MISSING);
    bool loaded = false;
    load_or_keep_previous(studio, [&] {
        studio.preview_running = false;
        studio.source_path = path;
        studio.source_kind = SourceKind::Video;
        drop_source_frames(studio);
        const VideoSampling sampling = video_sampling(studio.settings);
        loaded = decode_through_sink(studio, path, task, pass, [&](FrameSink& sink) {
            studio.video =
                decode_video(path, sampling.rate, sampling.duration_ms, MAX_VIDEO_FRAMES, sink);
        });
        if (loaded)
            after_load_source(studio);
    });
    return loaded;
}

} // namespace

void load_video(Studio& studio, const std::filesystem::path& path, const TaskToken& task)
{
    load_video_to(studio, path, task, nullptr);
}

int frame_duration_ms(const std::string& fps_text)
{
    return std::max(static_cast<int>(1000.0 / clamped_rate(fps_text)), 1);
}

int shown_duration_ms(const Studio& studio, const SourceFrame& frame)
{
    return studio.sequence_files.empty() ? frame.duration_ms
                                         : frame_duration_ms(studio.settings.fps_var);
}

std::filesystem::path without_trailing_separator(const std::filesystem::path& path)
{
    std::filesystem::path trimmed = path;
    while (trimmed.filename().empty() && trimmed.has_relative_path())
        trimmed = trimmed.parent_path();
    return trimmed;
}

namespace {

// The steps of an image sequence's load around its decode from `files`.
void load_sequence(Studio& studio, const std::filesystem::path& source,
                   const std::vector<std::filesystem::path>& files, const TaskToken& task)
{
    load_or_keep_previous(studio, [&] {
        studio.preview_running = false;
        studio.source_path = source;
        drop_source_frames(studio);
        studio.sequence_files = files;
        // Pictures carry no timing: the FPS the user set gives it, and stays as set.
        const std::string fps = studio.settings.fps_var;
        decode_through_sink(studio, source, task, nullptr, [&](FrameSink& sink) {
            decode_image_sequence(files, source, frame_duration_ms(fps), sink, task);
        });
        after_load_source(studio);
        studio.settings.fps_var = fps;
    });
}

} // namespace

void load_image_folder(Studio& studio, const std::filesystem::path& folder, const TaskToken& task)
{
    const std::filesystem::path source = without_trailing_separator(folder);
    load_sequence(studio, source, image_files_in_folder(source), task);
}

void load_image_files(Studio& studio, const std::vector<std::filesystem::path>& files,
                      const TaskToken& task)
{
    if (files.empty())
        throw Error("No image files were given.");
    // However they were chosen (a shell's glob puts frame10 before frame2), frames go by name.
    std::vector<std::filesystem::path> sorted = files;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return natural_less(path_to_utf8(a.filename()), path_to_utf8(b.filename()));
    });
    load_sequence(studio, sorted.front(), sorted, task);
}

bool load_any_source(Studio& studio, const std::filesystem::path& path, const TaskToken& task,
                     const PictureVisitor* pass)
{
    std::error_code error;
    const bool folder = std::filesystem::is_directory(path, error);
    switch (folder ? SourceKind::ImageSequence : source_file_kind(path)) {
    case SourceKind::Gif: return load_gif_to(studio, path, task, pass);
    case SourceKind::Webp: return load_webp_to(studio, path, task, pass);
    case SourceKind::Png: return load_apng_to(studio, path, task, pass);
    case SourceKind::Video:
    case SourceKind::ImageSequence: break;
    }
    // An image sequence's pictures differ in size and transparency; they are few and kept
    // compactly, so they are never passed.
    if (pass && (folder || is_image_path(path)))
        return false;
    if (folder)
        load_image_folder(studio, path, task);
    else if (is_image_path(path))
        load_image_files(studio, {path}, task);
    else
        return load_video_to(studio, path, task, pass);
    return true;
}

void load_sources(Studio& studio, const std::vector<std::filesystem::path>& paths,
                  const TaskToken& task)
{
    if (paths.size() == 1) {
        load_any_source(studio, paths.front(), task);
        return;
    }
    for (const std::filesystem::path& path : paths)
        if (!is_image_path(path))
            throw Error(path_to_utf8(path.filename()) +
                        " is not an image file: several files load as one image sequence, of "
                        "PNG, JPEG, BMP, TIFF or TGA pictures only.");
    load_image_files(studio, paths, task);
}

std::vector<std::filesystem::path> source_paths(const Studio& studio)
{
    if (!studio.source_path)
        return {};
    if (studio.sequence_files.size() > 1 && studio.sequence_files.front() == *studio.source_path)
        return studio.sequence_files;
    return {*studio.source_path};
}

void after_load_source(Studio& studio)
{
    if (studio.frames.empty() || !studio.source_path)
        throw Error("No frames found.");
    const FrameImage& first = studio.frames.front()->image;
    studio.crop_box = CropBox{0, 0, first.width(), first.height()};
    studio.settings.start_var = std::to_string(0); // a literal trips GCC 12 -Wrestrict
    studio.settings.end_var = std::to_string(studio.frames.size() - 1);
    studio.preview_index = 0;
    studio.preview_running = false;
    update_fps_from_source(studio);
}

namespace {

// Seconds and rates as a reader writes them: "120", "50", "61.5", "7.25".
std::string plain_number(double value)
{
    char buffer[64];
    const double rounded = std::round(value * 100.0) / 100.0;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return std::string(buffer, result.ptr);
}

} // namespace

std::vector<LoadNotice> load_notices(const Studio& studio)
{
    if (!studio.video || !studio.source_path)
        return {};
    const VideoRun& run = *studio.video;
    const std::string name = path_to_utf8(studio.source_path->filename());
    std::vector<LoadNotice> notices;
    if (run.cut) {
        const std::string kept = plain_number(run.max_frames / run.rate);
        // A stated length is trusted only where it agrees that the video goes on.
        const bool stated_longer =
            run.stated_seconds && *run.stated_seconds * run.rate > run.max_frames;
        const std::string length = stated_longer
                                       ? "runs " + plain_number(*run.stated_seconds) + " s"
                                       : "runs longer than " + kept + " s";
        notices.push_back({"video_cut", name + " " + length + "; the first " + kept + " s (" +
                                            std::to_string(run.max_frames) + " frames at " +
                                            plain_number(run.rate) + " per second) are used"});
    }
    if (run.alpha_dropped)
        notices.push_back(
            {"alpha_dropped", name + " carries transparency that this installation's FFmpeg cannot "
                                     "decode (it has no libvpx decoder); its frames are opaque"});
    return notices;
}

std::optional<std::string> fps_text_from_durations(const FrameList& frames)
{
    double sum = 0.0;
    int count = 0;
    for (const FramePtr& frame : frames)
        if (frame->duration_ms > 0) {
            sum += frame->duration_ms;
            ++count;
        }
    if (count == 0 || sum / count <= 0.0)
        return std::nullopt;
    const double fps = std::clamp(1000.0 / (sum / count), 1.0, 120.0);
    // Three decimals, correctly rounded, then trailing zeros and a bare point dropped.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, fps, std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

void update_fps_from_source(Studio& studio)
{
    if (const std::optional<std::string> text = fps_text_from_durations(studio.frames))
        studio.settings.fps_var = *text;
}

} // namespace vantelle
