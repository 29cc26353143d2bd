/*
 * Wraps each decoder in the two sinks tests drive it through. The keep_ functions build a
 * KeepingSink that fills the caller's FrameList under a budget, with a cache from
 * RgbaCache::make(). The pass_ functions build a PassingSink that hands each picture to a watcher.
 * Each function builds its sink on the stack and decodes into it in one call, so the sink never
 * outlives the decode. Only the video forms return anything: the decoder's VideoRun.
 */
#pragma once

#include "base/task_token.h"
#include "frames/frame_memory.h"
#include "frames/keeping_sink.h"
#include "frames/passed_picture.h"
#include "frames/passing_sink.h"
#include "frames/rgba_cache.h"
#include "frames/source_frame.h"
#include "sources/apng_loader.h"
#include "sources/gif_loader.h"
#include "sources/image_sequence_loader.h"
#include "sources/video_loader.h"
#include "sources/webp_loader.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace vantelle::testing_support {

// The decoders as a load for the window runs them: every frame kept in `frames`, within `budget`
// (the machine's own unless set), with a cache of its own.
inline void keep_gif(const std::filesystem::path& path, FrameList& frames,
                     const TaskToken& task = TaskToken::unattended(), FrameBudget budget = {})
{
    // RgbaCache::make() is called once per load, rather than taking a cache from the caller.
    KeepingSink sink(path, frames, task, budget, RgbaCache::make());
    decode_gif(path, sink);
}

inline void keep_webp(const std::filesystem::path& path, FrameList& frames,
                      const TaskToken& task = TaskToken::unattended(), FrameBudget budget = {})
{
    KeepingSink sink(path, frames, task, budget, RgbaCache::make());
    decode_webp(path, sink);
}

inline void keep_apng(const std::filesystem::path& path, FrameList& frames,
                      const TaskToken& task = TaskToken::unattended(), FrameBudget budget = {})
{
    KeepingSink sink(path, frames, task, budget, RgbaCache::make());
    decode_apng(path, sink);
}

// rate, duration_ms and max_frames are passed to decode_video unchanged.
inline VideoRun keep_video(const std::filesystem::path& path, double rate, int duration_ms,
                           int max_frames, FrameList& frames,
                           const TaskToken& task = TaskToken::unattended(), FrameBudget budget = {})
{
    KeepingSink sink(path, frames, task, budget, RgbaCache::make());
    return decode_video(path, rate, duration_ms, max_frames, sink);
}

inline void keep_image_sequence(const std::vector<std::filesystem::path>& files,
                                const std::filesystem::path& source, int duration_ms,
                                FrameList& frames, const TaskToken& task = TaskToken::unattended(),
                                FrameBudget budget = {})
{
    // The sink is named after `source`, not after any file in `files`. The same task token goes
    // both to the sink and to decode_image_sequence, which takes it as a separate argument.
    KeepingSink sink(source, frames, task, budget, RgbaCache::make());
    decode_image_sequence(files, source, duration_ms, sink, task);
}

// A visitor that takes every frame shown to it.
using FrameWatcher = std::function<void(const SourceFrame&, const Image&, int expected)>;

inline PictureVisitor taking_all(FrameWatcher watch)
{
    // The watcher is moved into the lambda, so the returned visitor owns it. The visitor calls it
    // once per picture and returns true every time.
    return
        [watch = std::move(watch)](const SourceFrame& frame, const Image& picture, int expected) {
            watch(frame, picture, expected);
            return true;
        };
}

// The decoders as an export that makes its cells as the frames come runs them: each picture
// shown to `watch`, only the frames' records kept in `frames`.
inline void pass_gif(const std::filesystem::path& path, FrameList& frames, FrameWatcher watch,
                     const TaskToken& task = TaskToken::unattended())
{
    // The trailing {} leaves PassingSink's last constructor argument default-constructed. Unlike
    // the keep_ forms, no budget or cache is passed in.
    PassingSink sink(path, frames, taking_all(std::move(watch)), task, {});
    decode_gif(path, sink);
}

inline void pass_webp(const std::filesystem::path& path, FrameList& frames, FrameWatcher watch,
                      const TaskToken& task = TaskToken::unattended())
{
    PassingSink sink(path, frames, taking_all(std::move(watch)), task, {});
    decode_webp(path, sink);
}

inline void pass_apng(const std::filesystem::path& path, FrameList& frames, FrameWatcher watch,
                      const TaskToken& task = TaskToken::unattended())
{
    PassingSink sink(path, frames, taking_all(std::move(watch)), task, {});
    decode_apng(path, sink);
}

inline VideoRun pass_video(const std::filesystem::path& path, double rate, int duration_ms,
                           int max_frames, FrameList& frames, FrameWatcher watch,
                           const TaskToken& task = TaskToken::unattended())
{
    PassingSink sink(path, frames, taking_all(std::move(watch)), task, {});
    return decode_video(path, rate, duration_ms, max_frames, sink);
}

} // namespace vantelle::testing_support
