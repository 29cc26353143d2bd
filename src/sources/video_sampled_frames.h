#pragma once

#include "base/serial_worker.h"
#include "base/task_token.h"
#include "frames/passed_picture.h"
#include "frames/picture_arena.h"
#include "frames/source_frame.h"
#include "sources/video_picture.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace vantelle {

// What becomes of each frame the video's sampler picks: appended to the frame list with its
// picture held, or, where a visitor is given, shown to it and appended as a record only. Either
// way the picture stands as the stream's display matrix turns and mirrors it.
class SampledFrames {
public:
    // Frames keep their pictures unless `visit` is given (see decode_video_passing). `expected`
    // is the count of frames the task hears of (0 when unknown). Throws Error before any frame
    // is decoded when that many frames of `stream` could not all be held.
    SampledFrames(const std::filesystem::path& path, std::string file_name, int duration_ms,
                  int max_frames, FrameList& frames, const TaskToken& task,
                  const PictureVisitor* visit, const AVStream& stream, int expected);

    // The stream's first picture decoded: its size is the stored size of every frame.
    void start(const AVFrame* first_picture);

    // Appends a frame of `picture` for the next tick, or, when `repeat`, one more frame showing
    // the last frame's picture (`picture` is then not read). A new picture may be taken out of
    // `picture`. False once the list holds max_frames. Throws Error when the frame cannot be
    // held or converted, or what the task or the visitor throws.
    bool add(AVFrame* picture, bool repeat);

    // Waits until the visitor has seen every frame passed on; rethrows what stopped it.
    void finish() { passing_.finish(); }

    // Frames this decode appended.
    int added() const { return next_index_; }

    bool full() const { return frames_.size() >= static_cast<std::size_t>(max_frames_); }

private:
    FrameImage held_frame_image(const AVFrame* picture);
    void pass_on(AVFrame* picture);

    std::filesystem::path path_;
    std::string file_name_;
    int duration_ms_;
    int max_frames_;
    FrameList& frames_;
    const TaskToken& task_;
    const PictureVisitor* visit_;
    int expected_;
    Orientation orientation_;
    Size stored_size_;
    Size output_size_; // as shown, after the orientation
    PictureConverter converter_;
    Image unturned_;
    Image passed_; // the picture shown to the visitor last
    PictureArena arena_;
    std::size_t bytes_held_ = 0; // by the frames decoded so far
    int next_index_ = 0;
    // Where the visitor sees the frames passed on, a few frames behind the decoder so that
    // neither waits for the other's slower moments. Last, so that its thread ends before the
    // members it reads go.
    SerialWorker passing_{3};
};

} // namespace vantelle
