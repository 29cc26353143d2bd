#pragma once

#include "base/serial_worker.h"
#include "base/task_token.h"
#include "frames/frame_sink.h"
#include "frames/source_frame.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vantelle {

// Shown each frame of a decode that keeps no pictures, with its RGBA picture while the sink has
// it and the number of frames the source is expected to give (0 when it cannot tell). Returns
// false when what it makes cannot be made from this source after all: the decode then ends
// there (see FrameSink::refused).
using PictureVisitor =
    std::function<bool(const SourceFrame& frame, const Image& picture, int expected)>;

// Keeps only each frame's record (its size, duration, place and whether it is opaque) and shows
// its picture to a visitor, on a thread of its own a few frames behind the decoder, so that
// neither waits for the other's slower moments. For work that needs every picture once, in
// order, without holding a long source in memory. The records' pictures hold nothing: reading
// them throws PictureNotHeld.
class PassingSink final : public FrameSink {
public:
    PassingSink(const std::filesystem::path& path, FrameList& frames, PictureVisitor visit,
                const TaskToken& task, FrameBudget budget);
    ~PassingSink() override;

    bool keeps_pictures() const override { return false; }
    const FrameBudget& budget() const override { return budget_; }
    std::shared_ptr<RgbaCache> cache() const override { return cache_; }
    void make_room(Size /*size*/, std::size_t /*bytes*/) override {}
    // The first picture is shown at once, since a visitor commonly decides on it whether to go on
    // at all; later ones as a copy, or at once where no copy fits in memory.
    SinkReply add_picture(const Image& picture, int duration_ms, bool known_opaque) override;
    // The picture is read (converted from the decoder's form) on the visitor's thread.
    SinkReply add_frame(FrameImage image, int duration_ms) override;
    // Shows the last picture added by add_frame again. A decoder that composes its pictures
    // adds a repeated one as a picture.
    SinkReply add_repeat(int duration_ms) override;
    void finish() override;
    bool refused() const override { return refused_.load(); }

private:
    FramePtr append(FrameImage record, int duration_ms);
    void show(const SourceFrame& frame, const Image& picture);
    std::shared_ptr<Image> copy_of(const Image& picture);

    const std::filesystem::path path_;
    FrameList& frames_;
    const PictureVisitor visit_;
    const TaskToken& task_;
    const FrameBudget budget_;
    // Buffers for the pictures read from the decoder's own forms, reused from frame to frame.
    const std::shared_ptr<RgbaCache> cache_;
    std::atomic<bool> refused_{false};
    int count_ = 0;
    // The picture add_frame showed last, for a repeat; read and written on the worker only.
    RgbaPixels last_read_;
    std::mutex spare_mutex_;
    std::vector<std::shared_ptr<Image>> spare_copies_;
    std::size_t copies_made_ = 0;
    // Last, so that its thread ends before the members it reads go.
    SerialWorker worker_{3};
};

} // namespace vantelle
