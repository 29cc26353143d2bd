/*
 * Turns each picture the video's sampler picks into a frame for the sink. The constructor tells
 * the sink how many frames to expect and, when the sink keeps pictures, checks before any decode
 * that they would fit its budget. start must run on the first decoded picture before any add,
 * since both frame builders read the stored and shown sizes it sets. Each add then hands the sink
 * a repeat, a kept frame or a lent one, and counts it against max_frames.
 */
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
                             int duration_ms, int max_frames, FrameSink& sink,
                             const AVStream& stream, int expected)
    : path_(path), file_name_(std::move(file_name)), duration_ms_(duration_ms),
      max_frames_(max_frames), sink_(sink), orientation_(display_orientation(&stream)),
      converter_(file_name_), converters_(std::make_shared<ConverterPool>(file_name_))
{
    sink_.expect(expected);
    if (!sink_.keeps_pictures())
        return; // nothing is kept
    const Size stored{stream.codecpar->width, stream.codecpar->height};
    // An unknown count (0) is still checked as one frame, at the shown size: a quarter-turned
    // 1920x1080 stream counts as 1080x1920.
    check_source_memory(sink_.budget(), path_,
                        video_memory_need(orientation_.shown_size(stored),
                                          static_cast<std::uint64_t>(std::max(expected, 1)),
                                          held_bytes_per_pixel(*stream.codecpar)));
}

void SampledFrames::start(const AVFrame* first_picture)
{
    stored_size_ = {first_picture->width, first_picture->height};
    output_size_ = orientation_.shown_size(stored_size_);
}

bool SampledFrames::add(AVFrame* picture, bool repeat)
{
    SinkReply reply = SinkReply::More;
    if (repeat)
        reply = sink_.add_repeat(duration_ms_);
    else if (sink_.keeps_pictures())
        reply = sink_.add_frame(kept_frame_image(picture), duration_ms_);
    else
        reply = sink_.add_frame(lent_frame_image(picture), duration_ms_);
    // Repeats count too, so each one uses up one of max_frames.
    ++added_;
    // False also when this frame was accepted but was the last one allowed.
    return reply == SinkReply::More && !full();
}

// Kept in its planes where they are smaller than RGBA, converted now otherwise.
FrameImage SampledFrames::kept_frame_image(const AVFrame* picture)
{
    const std::size_t planar = planar_bytes(picture);
    const std::size_t bytes = planar != 0
                                  ? kept_bytes(static_cast<AVPixelFormat>(picture->format),
                                               picture->width, picture->height)
                                  : rgba_byte_count(output_size_.width, output_size_.height);
    // Room is made before keep_planes or the Image below allocates, using the bytes the frame will
    // actually hold.
    sink_.make_room(output_size_, bytes);
    if (planar != 0) {
        // Refuses a format that cannot be converted now rather than when first shown.
        converter_.prepare(picture, stored_size_);
        // Read once, here: the kept planes never change afterwards.
        const bool opaque =
            !may_carry_alpha(picture_pixel_format(*picture)) || alpha_plane_opaque(picture);
        KeptPlanes kept = keep_planes(picture, bytes, arena_);
        return FrameImage(output_size_,
                          std::make_shared<const VideoPicture>(std::move(kept), orientation_,
                                                               stored_size_, converters_),
                          opaque, sink_.cache());
    }
    Image image(output_size_.width, output_size_.height);
    // unturned_ is only scratch for a turned picture; the result lands in image.
    convert_shown(converter_, picture, orientation_, stored_size_, unturned_, image);
    if (may_carry_alpha(picture_pixel_format(*picture)))
        return FrameImage(std::move(image)); // opaque only where every alpha is 255
    return FrameImage::opaque_rgba(std::move(image));
}

// The decoder's own picture, taken out of `picture` without copying its planes, converted when
// the sink reads it (on its own thread, while the next pictures decode).
FrameImage SampledFrames::lent_frame_image(AVFrame* picture)
{
    PictureHandle taken(ff().av_frame_alloc());
    if (!taken)
        throw std::bad_alloc();
    // Leaves `picture` empty, so the decoder's frame holds nothing of it afterwards.
    ff().av_frame_move_ref(taken.get(), picture);
    // The alpha plane is not scanned here, so only formats without alpha count as opaque.
    const bool opaque = !may_carry_alpha(picture_pixel_format(*taken));
    // A null memory and 0 bytes: `taken` owns the decoder's buffers itself, and held_bytes reports
    // nothing for it.
    return FrameImage(output_size_,
                      std::make_shared<const VideoPicture>(KeptPlanes{std::move(taken), nullptr, 0},
                                                           orientation_, stored_size_, converters_),
                      opaque, sink_.cache());
}

} // namespace vantelle
