// Speed of the heavy steps on 500 frames of 1920 x 1080; figures are kept in bench/README.md.
#include "atlas/atlas_builder.h"
#include "bench_sources.h"
#include "export/export.h"
#include "frames/keeping_sink.h"
#include "frames/rgba_cache.h"
#include "imaging/image_ops.h"
#include "imaging/png_io.h"
#include "imaging/resample_scratch.h"
#include "inworld/export_playback.h"
#include "preview/preview_fit.h"
#include "scripts/script_writer.h"
#include "sources/gif_loader.h"
#include "sources/video_loader.h"
#include "studio/studio_operations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vantelle::bench {
namespace {

Studio studio_of(const FrameList& frames)
{
    Studio studio;
    studio.source_path = "bench.gif";
    studio.frames = frames;
    studio.crop_box = CropBox{0, 0, WIDTH, HEIGHT};
    studio.settings.end_var = std::to_string(frames.size() - 1);
    return studio;
}

void BM_DecodeGif(benchmark::State& state)
{
    const std::filesystem::path& gif = big_gif();
    for (auto _ : state) {
        FrameList frames;
        KeepingSink sink(gif, frames, TaskToken::unattended(), {}, RgbaCache::make());
        decode_gif(gif, sink);
        benchmark::DoNotOptimize(frames.data());
        if (frames.size() != FRAME_COUNT)
            state.SkipWithError("wrong frame count");
    }
    state.SetItemsProcessed(state.iterations() * FRAME_COUNT);
}

// The floor under any decoder: 500 fresh frame pictures, each touched once, as decoding must.
void BM_AllocateFrames(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Image> frames;
        frames.reserve(FRAME_COUNT);
        for (int i = 0; i < FRAME_COUNT; ++i)
            frames.emplace_back(WIDTH, HEIGHT);
        benchmark::DoNotOptimize(frames.data());
    }
}

void BM_PrepareFrame(benchmark::State& state)
{
    const RgbaPixels source_pixels = video_like_frames().front()->image.pixels();
    const Image& source = *source_pixels;
    const int cell_w = static_cast<int>(state.range(0));
    ResampleScratch scratch; // as an export's task borrows one
    for (auto _ : state)
        benchmark::DoNotOptimize(prepare_frame(source, cell_w, cell_w * 9 / 16, std::nullopt,
                                               std::nullopt, {}, &scratch));
}

void BM_BuildAtlas(benchmark::State& state)
{
    const FrameList& frames = state.range(0) ? sprite_frames() : video_like_frames();
    ExportSettings settings;
    settings.size_var = "2048";
    for (auto _ : state)
        benchmark::DoNotOptimize(build_atlas(frames, {WIDTH, HEIGHT}, settings, std::nullopt));
    state.SetItemsProcessed(state.iterations() * FRAME_COUNT);
}

void BM_WritePng(benchmark::State& state)
{
    ExportSettings settings;
    settings.size_var = "2048";
    settings.split_var = true;
    const FrameList chunk(video_like_frames().begin(), video_like_frames().begin() + 64);
    const Image atlas = build_atlas(chunk, {WIDTH, HEIGHT}, settings, std::nullopt).image;
    const auto path = std::filesystem::temp_directory_path() / "vantelle_bench_atlas.png";
    for (auto _ : state)
        write_png(atlas, path);
    std::filesystem::remove(path);
}

// One playback step's picture work: the next frame fitted to the preview canvas and scaled.
void BM_PreviewStep(benchmark::State& state)
{
    const FrameList& frames = video_like_frames();
    std::size_t next = 0;
    ResampleScratch scratch; // the window's
    for (auto _ : state) {
        const RgbaPixels frame_pixels = frames[next++ % frames.size()]->image.pixels();
        const Image& frame = *frame_pixels;
        const ImageDrawInfo fit = fit_preview(frame.size(), {380, 382});
        benchmark::DoNotOptimize(
            resize(frame, fit.disp_w, fit.disp_h, ResampleFilter::Lanczos, &scratch));
    }
}

// What the preview pays to read a frame of a real 1080p video, held in its decoder planes: the
// conversion to RGBA (every read misses the cache, which holds fewer frames than are cycled
// through), then the fitting and scaling of BM_PreviewStep. Uses the 1080p clip bench/compare
// makes, or the video named by VANTELLE_BENCH_CLIP.
void BM_VideoFrameAccess(benchmark::State& state)
{
    const char* named = std::getenv("VANTELLE_BENCH_CLIP");
    const std::filesystem::path clip = named ? std::filesystem::path(named)
                                             : std::filesystem::temp_directory_path() /
                                                   "vantelle-bench-inputs" / "clip_1080p_60s.mp4";
    if (!std::filesystem::exists(clip)) {
        state.SkipWithError("no clip: run bench/compare once or set VANTELLE_BENCH_CLIP");
        return;
    }
    FrameList frames;
    KeepingSink sink(clip, frames, TaskToken::unattended(), {}, RgbaCache::make());
    decode_video(clip, 10.0, 100, 40, sink);
    std::size_t next = 0;
    const bool scale = state.range(0) != 0;
    ResampleScratch scratch; // the window's
    for (auto _ : state) {
        const RgbaPixels frame = frames[next++ % frames.size()]->image.pixels();
        if (scale) {
            const ImageDrawInfo fit = fit_preview(frame->size(), {380, 382});
            benchmark::DoNotOptimize(
                resize(*frame, fit.disp_w, fit.disp_h, ResampleFilter::Lanczos, &scratch));
        }
        benchmark::DoNotOptimize(frame.get());
    }
}

// Mode bits: 1 sprites on transparency (else opaque frames), 2 duplicate removal on, 4 the crop
// box moves before every refresh, as during a crop drag, so nothing is remembered from the last.
void BM_EstimateRefresh(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    Studio studio = studio_of(mode & 1 ? sprite_frames() : video_like_frames());
    if (mode & 2)
        studio.settings.cull_mode_var = "Adaptive duplicate removal";
    benchmark::DoNotOptimize(compute_estimate(studio));
    int step = 0;
    for (auto _ : state) {
        if (mode & 4)
            studio.crop_box = CropBox{++step % 64, 0, WIDTH - 1, HEIGHT};
        benchmark::DoNotOptimize(compute_estimate(studio));
    }
}

// The studio the export benchmarks write: the 500 video-like frames with the window's default
// settings (one 1024 atlas and the basic loop), or split into atlases of 64 frames, which
// the multi-atlas controller plays.
Studio export_studio(bool split)
{
    Studio studio = studio_of(video_like_frames());
    studio.settings.split_var = split;
    return studio;
}

std::filesystem::path export_folder(bool split)
{
    return std::filesystem::temp_directory_path() /
           (split ? "vantelle_bench_export_split" : "vantelle_bench_export");
}

// What making an export costs: every cell prepared from its 1920 x 1080 frame, the atlases
// PNG-encoded and written with the scripts.
void BM_ExportFrames(benchmark::State& state)
{
    const bool split = state.range(0) != 0;
    const Studio studio = export_studio(split);
    const std::filesystem::path folder = export_folder(split);
    for (auto _ : state) {
        const std::vector<std::string> written = export_to(studio, folder, "bench");
        benchmark::DoNotOptimize(written.data());
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * FRAME_COUNT);
}

// The seconds one pass through an export's script takes: a controller's timer periods, or a
// single script's llSetTexture sleep and its frames.
double whole_length(const ScriptPlan& plan)
{
    double seconds = 0.0;
    for (const ScriptedTexture& texture : plan.textures)
        seconds += texture.duration
                       ? *texture.duration
                       : texture.sleep_before_anim + texture.anim.length / texture.anim.rate;
    return seconds;
}

// What checking that export in-world costs, to set against BM_ExportFrames: its script and
// atlases read back, uploaded at mip 0 and played for the export's whole length, every picture
// the face shows made. The export is written once, untimed.
void BM_PlayExport(benchmark::State& state)
{
    const bool split = state.range(0) != 0;
    const std::filesystem::path folder = export_folder(split);
    export_to(export_studio(split), folder, "bench");
    PlayOptions options;
    options.mip_level = 0;
    options.seconds = whole_length(play_export(folder, options).plan);
    // Seconds of each iteration spent in play_export (reading the script, reading and uploading the
    // atlases, the timeline) and in making the pictures.
    double playing = 0.0, pictures = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ExportPlayback playback = play_export(folder, options);
        const auto uploaded = std::chrono::steady_clock::now();
        if (playback.timeline.size() < FRAME_COUNT)
            state.SkipWithError("the timeline misses frames");
        for (const TimelineEntry& entry : playback.timeline) {
            const Image picture = entry_picture(playback, entry);
            benchmark::DoNotOptimize(picture.data());
        }
        playing += std::chrono::duration<double>(uploaded - start).count();
        pictures +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - uploaded).count();
    }
    state.counters["play_export_s"] = playing / static_cast<double>(state.iterations());
    state.counters["pictures_s"] = pictures / static_cast<double>(state.iterations());
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * FRAME_COUNT);
}

// Wall-clock time throughout: the work is spread over threads that the CPU column would miss.
BENCHMARK(BM_DecodeGif)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AllocateFrames)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PrepareFrame)->Arg(128)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildAtlas)
    ->ArgName("sprites")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_PreviewStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoFrameAccess)
    ->ArgName("scaled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportFrames)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_PlayExport)
    ->ArgName("split")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_EstimateRefresh)
    ->ArgName("mode")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace vantelle::bench

BENCHMARK_MAIN();
