#include "sources/video_sampled_frames.h"

#include "frames/frame_memory.h"
#include "sources/source_memory.h"
#include "sources/video_stream_values.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace vantelle {

SampledFrames::SampledFrames(const std::filesystem::path& path, std::string file_name,
                             int duration_ms, int max_frames, FrameList& frames,
                             const TaskToken& task, const PictureVisitor* visit,
                             const AVStream& stream, int expected)
    : path_(path), file_name_(std::move(file_name)), duration_ms_(duration_ms),
      max_frames_(max_frames), frames_(frames), task_(task), visit_(visit), expected_(expected),
      orientation_(display_orientation(&stream)), converter_(file_name_)
{
    if (visit_)
        return; // nothing is held
    const Size stored{stream.codecpar->width, stream.codecpar->height};
    check_source_memory(path_, video_memory_need(orientation_.shown_size(stored),
                                                 static_cast<std::uint64_t>(std::max(expected_, 1)),
                                                 held_bytes_per_pixel(*stream.codecpar)));
}

void SampledFrames::start(const AVFrame* first_picture)
{
    stored_size_ = {first_picture->width, first_picture->height};
    output_size_ = orientation_.shown_size(stored_size_);
}

bool SampledFrames::add(AVFrame* picture, bool repeat)
{
    auto frame = std::make_shared<SourceFrame>();
    if (repeat)
        frame->image = frames_.back()->image; // a repeat shares the last one's picture
    else if (visit_)
        frame->image = FrameImage(output_size_, passed_picture(),
                                  !may_carry_alpha(picture_pixel_format(*picture)));
    else
        frame->image = held_frame_image(picture);
    frame->duration_ms = duration_ms_;
    frame->original_index = next_index_++;
    frames_.push_back(std::move(frame));
    if (visit_)
        pass_on(repeat ? nullptr : picture);
    task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
    return !full();
}

// Kept in its planes where they are smaller than RGBA, converted now otherwise.
FrameImage SampledFrames::held_frame_image(const AVFrame* picture)
{
    const std::size_t planar = planar_bytes(picture);
    const std::size_t bytes = planar != 0
                                  ? kept_bytes(static_cast<AVPixelFormat>(picture->format),
                                               picture->width, picture->height)
                                  : rgba_byte_count(output_size_.width, output_size_.height);
    check_held_frame_memory(path_, output_size_, frames_.size(), bytes_held_, bytes);
    if (planar != 0) {
        // Refuses a format that cannot be converted now rather than when first shown.
        converter_.prepare(picture, stored_size_);
        const bool opaque =
            !may_carry_alpha(picture_pixel_format(*picture)) || alpha_plane_opaque(picture);
        KeptPlanes kept = keep_planes(picture, bytes, arena_);
        bytes_held_ += bytes;
        return FrameImage(output_size_,
                          std::make_shared<const VideoPicture>(std::move(kept), orientation_,
                                                               stored_size_, file_name_),
                          opaque);
    }
    Image image(output_size_.width, output_size_.height);
    convert_shown(converter_, picture, orientation_, stored_size_, unturned_, image);
    bytes_held_ += bytes;
    if (may_carry_alpha(picture_pixel_format(*picture)))
        return FrameImage(std::move(image)); // opaque only where every alpha is 255
    return FrameImage::opaque_rgba(std::move(image));
}

// Shows the newest frame to the visitor on a thread of its own while the next pictures decode,
// in order and one at a time. A new picture goes along with it, moved out of `picture` (null for
// a repeat, which reuses the converted picture), to be converted there as a held one would be
// on reading.
void SampledFrames::pass_on(AVFrame* picture)
{
    std::shared_ptr<AVFrame> taken;
    if (picture) {
        taken.reset(ff().av_frame_alloc(), PictureFreer{});
        if (!taken)
            throw std::bad_alloc();
        ff().av_frame_move_ref(taken.get(), picture);
    }
    const auto show = [this, frame = frames_.back(), taken, expected = expected_] {
        if (taken) {
            if (passed_.size() != output_size_) {
                check_frame_memory(path_, output_size_, 0);
                passed_ = Image(output_size_.width, output_size_.height);
            }
            convert_shown(converter_, taken.get(), orientation_, stored_size_, unturned_, passed_);
        }
        (*visit_)(*frame, passed_, expected);
    };
    passing_.post(show);
}

} // namespace vantelle
