/*
 * Appends each canvas a composing decoder hands over to a shared frame list, numbered by this
 * decode's own count. With a visitor, the frame keeps only its size and opacity, and the canvas is
 * shown to the visitor at once. Otherwise the canvas passes a memory check, is compacted, and
 * shares the previous frame's picture when it is identical.
 */
#include "frames/composed_frames.h"

#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"
#include "imaging/image_ops.h"

#include <memory>
#include <new>

namespace vantelle {

// The path, frame list and task are held by reference and must outlive this object.
ComposedFrames::ComposedFrames(const std::filesystem::path& path, FrameList& frames,
                               const TaskToken& task, const PictureVisitor* visit, int expected)
    : path_(path), name_(path_to_utf8(path.filename())), frames_(frames), task_(task),
      visit_(visit), expected_(expected)
{
}

void ComposedFrames::add(const Image& canvas, int duration_ms)
{
    const int index = count_;
    if (visit_) {
        auto frame = std::make_shared<const SourceFrame>(
            SourceFrame{FrameImage(canvas.size(), passed_picture(), every_alpha_opaque(canvas)),
                        duration_ms, index});
        frames_.push_back(frame);
        ++count_;
        task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
        (*visit_)(*frame, canvas, expected_);
        return;
    }
    // Counted at RGBA, the most a held picture takes: a WebP's or a PNG's frames have too many
    // colours for a palette more often than a GIF's.
    check_held_frame_memory(path_, canvas.size(), frames_.size(), held_bytes_, canvas.byte_size());
    try {
        const FrameImage* previous = count_ == 0 ? nullptr : &frames_.back()->image;
        FrameImage image = compactor_.compact(canvas, previous);
        // A repeat shares its picture, so held_bytes_ grows only for new pictures.
        const bool repeat = previous && image.shares_picture_with(*previous);
        frames_.push_back(
            std::make_shared<const SourceFrame>(SourceFrame{std::move(image), duration_ms, index}));
        if (!repeat)
            held_bytes_ += frames_.back()->image.held_bytes();
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to hold frame " + std::to_string(index + 1) + " of " +
                    name_);
    }
    ++count_;
    task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
}

} // namespace vantelle
