#pragma once

#include "base/task_token.h"
#include "frames/indexed_picture.h"
#include "frames/passed_picture.h"
#include "frames/source_frame.h"
#include "imaging/image.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace vantelle {

// Takes the pictures an animation decoder composes on its canvas (WebP, APNG) and appends them to
// a frame list as the GIF decoder appends its own: held in their compact form within the frame
// memory budget, or only shown to a visitor, each step told to the task, which may stop there.
class ComposedFrames {
public:
    // `visit` null keeps the pictures; `expected` is the frame count the file declares.
    ComposedFrames(const std::filesystem::path& path, FrameList& frames, const TaskToken& task,
                   const PictureVisitor* visit, int expected);

    // Appends `canvas` as the next frame, shown for `duration_ms`. Throws Error when holding it
    // would take more memory than can be spared, Cancelled when the task is stopped.
    void add(const Image& canvas, int duration_ms);

    // Frames appended so far by this decode.
    int count() const { return count_; }

private:
    const std::filesystem::path& path_;
    const std::string name_;
    FrameList& frames_;
    const TaskToken& task_;
    const PictureVisitor* visit_;
    int expected_;
    int count_ = 0;
    // Bytes the frames' own pictures take, each shared picture once.
    std::size_t held_bytes_ = 0;
    FrameCompactor compactor_;
};

} // namespace vantelle
