/*
 * Each add call appends a record whose picture is an empty passed_picture, reports progress and
 * hands the pixels to the visitor. The first picture, and any that cannot be copied, are shown on
 * the caller's thread. Others go to a SerialWorker as copies, which return to spare_copies_ after
 * showing. Decoder-form images are converted on the worker, and the last one is kept for repeats.
 * Once the visitor returns false, each later call returns Stop without appending.
 */
#include "frames/passing_sink.h"

#include "base/error.h"
#include "frames/passed_picture.h"
#include "frames/rgba_cache.h"
#include "imaging/image_ops.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace vantelle {

PassingSink::PassingSink(const std::filesystem::path& path, FrameList& frames, PictureVisitor visit,
                         const TaskToken& task, FrameBudget budget)
    : path_(path), frames_(frames), visit_(std::move(visit)), task_(task), budget_(budget),
      cache_(RgbaCache::make())
{
}

PassingSink::~PassingSink() = default;

FramePtr PassingSink::append(FrameImage record, int duration_ms)
{
    frames_.push_back(
        std::make_shared<const SourceFrame>(SourceFrame{std::move(record), duration_ms, count_}));
    ++count_;
    task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected());
    return frames_.back();
}

void PassingSink::show(const SourceFrame& frame, const Image& picture)
{
    // refused_ is atomic because show runs on the worker while the decoder checks it; after a
    // refusal, shows still queued are skipped.
    if (!refused_.load() && !visit_(frame, picture, expected()))
        refused_.store(true);
}

SinkReply PassingSink::add_picture(const Image& picture, int duration_ms, bool known_opaque)
{
    if (refused_.load())
        return SinkReply::Stop;
    // Opacity is found now, while the pixels are at hand, since the record keeps none.
    const bool opaque = known_opaque || every_alpha_opaque(picture);
    const bool first = count_ == 0;
    const FramePtr frame =
        append(FrameImage(picture.size(), passed_picture(), opaque), duration_ms);
    std::shared_ptr<Image> copy = first ? nullptr : copy_of(picture);
    if (!copy) {
        worker_.finish(); // the frames before are seen first
        show(*frame, picture);
    } else {
        // The task holds the record and the copy by shared_ptr; once shown, the copy goes back to
        // spare_copies_ for copy_of to reuse.
        worker_.post([this, frame, copy] {
            show(*frame, *copy);
            std::lock_guard lock(spare_mutex_);
            spare_copies_.push_back(copy);
        });
    }
    // May already be Stop after a refusal made on the worker for an earlier frame.
    return refused_.load() ? SinkReply::Stop : SinkReply::More;
}

SinkReply PassingSink::add_frame(FrameImage image, int duration_ms)
{
    if (refused_.load())
        return SinkReply::Stop;
    const FramePtr frame =
        append(FrameImage(image.size(), passed_picture(), image.opaque()), duration_ms);
    worker_.post([this, frame, image = std::move(image)] {
        // The last picture's buffer goes back first, so that this one is read into it.
        last_read_.reset();
        last_read_ = image.pixels();
        show(*frame, *last_read_);
    });
    return refused_.load() ? SinkReply::Stop : SinkReply::More;
}

SinkReply PassingSink::add_repeat(int duration_ms)
{
    if (refused_.load())
        return SinkReply::Stop;
    if (frames_.empty())
        throw std::logic_error("A repeat needs a frame before it.");
    const FramePtr frame = append(frames_.back()->image, duration_ms);
    worker_.post([this, frame] {
        // last_read_ is set only by add_frame's tasks.
        if (!last_read_)
            throw std::logic_error("A repeated picture was composed, not read.");
        show(*frame, *last_read_);
    });
    return refused_.load() ? SinkReply::Stop : SinkReply::More;
}

void PassingSink::finish() { worker_.finish(); }

// A copy of `picture` in a buffer the visitor is done with where there is one; null when a new
// one would not fit in memory.
std::shared_ptr<Image> PassingSink::copy_of(const Image& picture)
{
    std::shared_ptr<Image> copy;
    {
        std::lock_guard lock(spare_mutex_);
        // Searched under the lock, since the worker hands buffers back to this list at the same
        // time.
        for (auto it = spare_copies_.begin(); it != spare_copies_.end(); ++it)
            if ((*it)->size() == picture.size()) {
                copy = std::move(*it);
                spare_copies_.erase(it);
                break;
            }
    }
    if (copy) {
        std::memcpy(copy->data(), picture.data(), picture.byte_size());
        return copy;
    }
    // E.g. with two copies made, this asks whether three whole canvases fit; if they do not, the
    // picture is shown on this thread.
    try {
        // A few copies are under way at a time, each a picture of the whole canvas.
        check_frame_memory(budget_, path_, picture.size(), copies_made_ + 1);
    } catch (const Error&) {
        return nullptr;
    }
    // Copies are recycled, not freed, so this counts each one, whether in use or spare.
    ++copies_made_;
    return std::make_shared<Image>(picture);
}

} // namespace vantelle
