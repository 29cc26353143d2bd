#pragma once

#include "frames/frame_sink.h"
#include "frames/picture_arena.h"
#include "sources/converter_pool.h"
#include "sources/video_picture.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace vantelle {

// Hands each frame the video's sampler picks to the sink: in its planes where they are smaller
// than RGBA and the sink keeps its frames, otherwise lent for the sink to read once. Either way
// the picture stands as the stream's display matrix turns and mirrors it.
class SampledFrames {
public:
    // `expected` is the count of frames the sink is told of (0 when unknown). Throws Error before
    // any frame is decoded when that many frames of `stream` could not all be kept.
    SampledFrames(const std::filesystem::path& path, std::string file_name, int duration_ms,
                  int max_frames, FrameSink& sink, const AVStream& stream, int expected);

    // The stream's first picture decoded: its size is the stored size of every frame.
    void start(const AVFrame* first_picture);

    // Appends a frame of `picture` for the next tick, or, when `repeat`, one more frame showing
    // the last frame's picture (`picture` is then not read). A new picture may be taken out of
    // `picture`. False once max_frames were added or the sink wants no more. Throws Error when
    // the frame cannot be kept or converted, or what the sink throws.
    bool add(AVFrame* picture, bool repeat);

    // Waits until the sink is done with every frame; rethrows what stopped it.
    void finish() { sink_.finish(); }
    // The same after the decode failed: the frames before the failure stay.
    void finish_after_failure() noexcept { vantelle::finish_after_failure(sink_); }

    // Frames this decode added.
    int added() const { return added_; }

    bool full() const { return added_ >= max_frames_; }

private:
    FrameImage kept_frame_image(const AVFrame* picture);
    FrameImage lent_frame_image(AVFrame* picture);

    std::filesystem::path path_;
    std::string file_name_;
    int duration_ms_;
    int max_frames_;
    FrameSink& sink_;
    Orientation orientation_;
    Size stored_size_;
    Size output_size_; // as shown, after the orientation
    PictureConverter converter_;
    Image unturned_;
    // Converts the kept pictures when they are read, on whichever threads read them.
    std::shared_ptr<ConverterPool> converters_;
    PictureArena arena_;
    int added_ = 0;
};

} // namespace vantelle
