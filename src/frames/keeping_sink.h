#pragma once

#include "base/task_token.h"
#include "frames/frame_sink.h"
#include "frames/indexed_picture.h"
#include "frames/source_frame.h"

#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace vantelle {

// Keeps every frame in the least memory it fits, for the window (or any reader) to show again
// and again. A composed picture is turned into its compact form (see FrameCompactor) on another
// thread while the decoder composes the next one, where it is large enough to be worth it.
class KeepingSink final : public FrameSink {
public:
    // Appends the frames of `path` to `frames`, keeping them within `budget` and the pictures
    // made from their compact forms in `cache`.
    KeepingSink(const std::filesystem::path& path, FrameList& frames, const TaskToken& task,
                FrameBudget budget, std::shared_ptr<RgbaCache> cache);
    ~KeepingSink() override;

    bool keeps_pictures() const override { return true; }
    const FrameBudget& budget() const override { return budget_; }
    std::shared_ptr<RgbaCache> cache() const override { return cache_; }
    void make_room(Size size, std::size_t bytes) override;
    SinkReply add_picture(const Image& picture, int duration_ms, bool known_opaque) override;
    SinkReply add_frame(FrameImage image, int duration_ms) override;
    SinkReply add_repeat(int duration_ms) override;
    void finish() override;
    bool refused() const override { return false; }

private:
    void append(FrameImage image, int duration_ms);
    bool snapshot_fits(const Image& picture) const;
    [[noreturn]] void out_of_memory() const;

    const std::filesystem::path path_;
    const std::string name_;
    FrameList& frames_;
    const TaskToken& task_;
    const FrameBudget budget_;
    const std::shared_ptr<RgbaCache> cache_;
    FrameCompactor compactor_;
    // Bytes the frames' own pictures take, each shared picture once.
    std::size_t held_bytes_ = 0;
    int count_ = 0;
    // The picture being compacted while the decoder goes on, held apart from its canvas.
    Image snapshot_;
    std::future<FrameImage> compacting_;
    int compacting_duration_ms_ = 0;
};

} // namespace vantelle
