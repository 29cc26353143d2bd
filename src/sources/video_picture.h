#pragma once

#include "frames/frame_image.h"
#include "sources/ffmpeg_handles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vantelle {

class ConverterPool;
class PictureArena;

// Turns decoded pictures of any format and size into RGBA pictures of one size, keeping their
// alpha.
class PictureConverter {
public:
    explicit PictureConverter(std::string file_name) : file_name_(std::move(file_name)) {}

    const std::string& file_name() const { return file_name_; }

    // Sets up the conversion of `picture` into an RGBA picture of `output`. Throws Error when
    // its format cannot be converted.
    void prepare(const AVFrame* picture, Size output);

    // Converts into `image`, whose size is the output size. Throws Error as prepare does, or
    // when swscale fails.
    void convert(const AVFrame* picture, Image& image);

private:
    void set_colours(const AVFrame* picture, AVPixelFormat format);

    std::string file_name_;
    ScalerHandle scaler_;
    std::vector<std::uint8_t> padded_;
    std::tuple<int, int, int, int, int, int, int> key_{};
};

// How a stored picture becomes the picture a player shows: swapped across its diagonal for a
// quarter turn, then mirrored left to right and top to bottom as asked. These compose all eight
// turns and mirrorings of a rectangle.
struct Orientation {
    bool transpose = false;
    bool mirror_x = false;
    bool mirror_y = false;

    bool as_stored() const { return !transpose && !mirror_x && !mirror_y; }
    Size shown_size(Size stored) const
    {
        return transpose ? Size{stored.height, stored.width} : stored;
    }
};

// How the stream's display matrix asks its pictures to be shown; as stored when it has none or
// asks for an angle that is no quarter turn.
Orientation display_orientation(const AVStream* stream);

// Writes `stored` into `shown` as `orientation` shows it; `shown` has the shown size. Pixels are
// moved whole, so the colours stay exact.
void apply_orientation(const Image& stored, Orientation orientation, Image& shown);

// Converts `picture` into `shown`, turned as the stream says. A turned picture is converted at
// its stored size into `unturned` first; every picture of a stream has the first one's stored
// size, so one buffer serves them all.
void convert_shown(PictureConverter& converter, const AVFrame* picture, Orientation orientation,
                   Size stored_size, Image& unturned, Image& shown);

// Whether swscale may write alpha other than 255 when converting pictures of `format` to RGBA:
// formats with an alpha plane or channel, and palettes, whose entries carry alpha.
bool may_carry_alpha(AVPixelFormat format);

// Whether every alpha of `picture` is the largest its format holds, read from its own alpha
// plane where that is one of 8-bit samples; false where that cannot be told so cheaply.
bool alpha_plane_opaque(const AVFrame* picture);

// Bytes `picture` takes in its own planes, packed, or 0 when RGBA is no larger or the planes are
// not plain YUV (RGB, palettes, hardware pictures): those are converted as they are decoded.
std::size_t planar_bytes(const AVFrame* picture);

// What one pixel of a decoded picture of the stream will cost held: its planes where they are
// kept, RGBA otherwise.
double held_bytes_per_pixel(const AVCodecParameters& stream);

// A decoded picture's planes, copied out of the decoder (whose buffers then go back to its
// pool, warm, instead of a fresh one being cleared for every frame kept) into memory of the
// source's own, packed row after row. `frame` describes them without owning them.
struct KeptPlanes {
    PictureHandle frame;
    std::shared_ptr<std::uint8_t> memory;
    std::size_t bytes = 0;
};

// Bytes a kept copy of a picture of this format and size takes, or 0 when it has no planes of
// that kind.
std::size_t kept_bytes(AVPixelFormat format, int width, int height);

// Copies the planes of `picture` into `bytes` (kept_bytes) of memory from `arena`. Throws
// std::bad_alloc when memory runs out.
KeptPlanes keep_planes(const AVFrame* picture, std::size_t bytes, PictureArena& arena);

// A decoded picture kept in its own planes (4:2:0 takes 1.5 bytes a pixel, RGBA 4) and
// converted whenever its pixels are read, on whichever thread reads them, through the same
// conversion, at the same sizes, as a conversion at load: the RGBA comes out the same, byte for
// byte. The pictures of one decode share `converters`.
class VideoPicture final : public HeldPicture {
public:
    VideoPicture(KeptPlanes planes, Orientation orientation, Size stored_size,
                 std::shared_ptr<ConverterPool> converters)
        : planes_(std::move(planes)), orientation_(orientation), stored_size_(stored_size),
          converters_(std::move(converters))
    {
    }

    void write_rgba(Image& out) const override;
    std::size_t held_bytes() const override { return planes_.bytes; }

private:
    KeptPlanes planes_;
    Orientation orientation_;
    Size stored_size_;
    std::shared_ptr<ConverterPool> converters_;
};

} // namespace vantelle
