#include "sources/video_picture.h"

#include "base/error.h"
#include "frames/picture_arena.h"
#include "sources/converter_pool.h"
#include "sources/ffmpeg_failure.h"
#include "sources/video_stream_values.h"

#include <cmath>
#include <cstring>
#include <new>

namespace vantelle {
namespace {

bool is_full_range_format(AVPixelFormat format)
{
    // The deprecated "J" formats mean full range whatever the picture says.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

// The stream's display matrix (nine 32-bit numbers), or null when it has none.
const std::int32_t* display_matrix(const AVStream* stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    const AVCodecParameters* parameters = stream->codecpar;
    const AVPacketSideData* side = ff().av_packet_side_data_get(
        parameters->coded_side_data, parameters->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (!side || side->size < 9 * sizeof(std::int32_t))
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(side->data);
#else
    std::size_t size = 0;
    const std::uint8_t* data =
        ff().av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(std::int32_t))
        return nullptr;
    return reinterpret_cast<const std::int32_t*>(data);
#endif
}

std::size_t planar_bytes(int format_value, int width, int height)
{
    if (format_value < 0 || format_value >= AV_PIX_FMT_NB)
        return 0;
    const auto format = static_cast<AVPixelFormat>(format_value);
    const AVPixFmtDescriptor* descriptor = ff().av_pix_fmt_desc_get(format);
    const std::uint64_t not_yuv = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL |
                                  AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    if (!descriptor || (descriptor->flags & not_yuv) != 0)
        return 0;
    const int bytes = ff().av_image_get_buffer_size(format, width, height, 1);
    if (bytes <= 0 || std::size_t(bytes) >= rgba_byte_count(width, height))
        return 0;
    return std::size_t(bytes);
}

// Rows of a kept picture start at multiples of this, as the decoder's own rows do, so the
// conversion runs the same code on them.
constexpr int KEPT_ROW_ALIGNMENT = 64;
// swscale reads a little past the last row's end in blocks.
constexpr std::size_t KEPT_READ_SLACK = 256;

} // namespace

void PictureConverter::prepare(const AVFrame* picture, Size output)
{
    const AVPixelFormat format = picture_pixel_format(*picture);
    const auto key =
        std::tuple(picture->width, picture->height, int(format), output.width, output.height,
                   int(picture_colour_matrix(*picture)), int(picture_colour_range(*picture)));
    if (!scaler_ || key != key_) {
        // Sizes differ only when a stream changes size midway; bicubic is what FFmpeg's own
        // tool scales with.
        scaler_.reset(ff().sws_getContext(picture->width, picture->height, format, output.width,
                                          output.height, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr,
                                          nullptr, nullptr));
        if (!scaler_) {
            const char* name = ff().av_get_pix_fmt_name(format);
            throw Error("Unsupported picture format in " + file_name_ + ": " +
                        (name ? name : "unknown"));
        }
        set_colours(picture, format);
        key_ = key;
    }
}

void PictureConverter::convert(const AVFrame* picture, Image& image)
{
    prepare(picture, image.size());
    // swscale writes rows in blocks: for many widths that are no multiple of 16 it overruns
    // a row's end by up to 15 pixels, the last row's past the picture. Those widths go into
    // rows padded to 64 bytes, and only the picture is copied out.
    const std::size_t row_bytes = std::size_t(image.width()) * 4;
    const bool whole_blocks = image.width() % 16 == 0;
    const std::size_t padded_row = whole_blocks ? row_bytes : (row_bytes + 63) / 64 * 64;
    if (!whole_blocks)
        padded_.resize(padded_row * std::size_t(image.height()));
    std::uint8_t* target[4] = {whole_blocks ? image.data() : padded_.data(), nullptr, nullptr,
                               nullptr};
    const int target_stride[4] = {static_cast<int>(padded_row), 0, 0, 0};
    const int code = ff().sws_scale(scaler_.get(), picture->data, picture->linesize, 0,
                                    picture->height, target, target_stride);
    if (code < 0)
        throw Error("Could not convert a picture of " + file_name_ + ": " +
                    ffmpeg_failure_text(code));
    if (!whole_blocks)
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.data() + y * row_bytes, padded_.data() + y * padded_row, row_bytes);
    // A picture with an alpha plane or channel keeps it; pictures without one come out of
    // swscale opaque.
}

// Follows the picture's colour matrix and range, so BT.709 and full-range videos keep their
// colours; swscale otherwise assumes BT.601 limited range.
void PictureConverter::set_colours(const AVFrame* picture, AVPixelFormat format)
{
    const AVPixFmtDescriptor* descriptor = ff().av_pix_fmt_desc_get(format);
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB))
        return;
    const AVColorSpace colour_matrix = picture_colour_matrix(*picture);
    const int matrix = colour_matrix == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(colour_matrix);
    const bool full_range =
        picture_colour_range(*picture) == AVCOL_RANGE_JPEG || is_full_range_format(format);
    ff().sws_setColorspaceDetails(scaler_.get(), ff().sws_getCoefficients(matrix),
                                  full_range ? 1 : 0, ff().sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                  0, 1 << 16, 1 << 16);
}

// Reads the stream's display matrix the way FFmpeg's own player does, so a phone's portrait
// video stands up. The matrix maps a stored point (p, q) to the shown point
// (a p + c q, b p + d q) with y pointing down: after a quarter turn the shown x comes from the
// stored y and the shown y from the stored x, and a negative factor mirrors that side. The turn
// itself comes from av_display_rotation_get, which alone tells a quarter turn from an odd angle;
// odd angles (no phone records them) leave the picture as stored rather than cut its corners.
Orientation display_orientation(const AVStream* stream)
{
    const std::int32_t* matrix = display_matrix(stream);
    if (!matrix)
        return {};
    const double degrees = ff().av_display_rotation_get(matrix); // NaN when the matrix is singular
    if (std::isnan(degrees))
        return {};
    const double quarters = std::round(degrees / 90.0);
    if (std::abs(degrees - quarters * 90.0) > 1.0)
        return {};
    const std::int32_t a = matrix[0], b = matrix[1], c = matrix[3], d = matrix[4];
    Orientation orientation;
    orientation.transpose = std::fmod(quarters, 2.0) != 0.0;
    orientation.mirror_x = orientation.transpose ? c < 0 : a < 0;
    orientation.mirror_y = orientation.transpose ? b < 0 : d < 0;
    return orientation;
}

void apply_orientation(const Image& stored, Orientation orientation, Image& shown)
{
    const std::ptrdiff_t pixel = 4;
    const std::ptrdiff_t stored_row = std::ptrdiff_t(stored.width()) * pixel;
    // A shown row walks a stored column when transposed, a stored row otherwise.
    const std::ptrdiff_t along = orientation.transpose ? stored_row : pixel;
    const std::ptrdiff_t across = orientation.transpose ? pixel : stored_row;
    const int width = shown.width(), height = shown.height();
    const std::ptrdiff_t step = orientation.mirror_x ? -along : along;
    for (int y = 0; y < height; ++y) {
        const int line = orientation.mirror_y ? height - 1 - y : y;
        const std::uint8_t* source = stored.data() + line * across;
        if (orientation.mirror_x)
            source += (width - 1) * along;
        std::uint8_t* target = shown.row(y);
        for (int x = 0; x < width; ++x, source += step, target += pixel)
            std::memcpy(target, source, pixel);
    }
}

void convert_shown(PictureConverter& converter, const AVFrame* picture, Orientation orientation,
                   Size stored_size, Image& unturned, Image& shown)
{
    if (orientation.as_stored()) {
        converter.convert(picture, shown);
        return;
    }
    if (unturned.size() != stored_size)
        unturned = Image(stored_size.width, stored_size.height);
    converter.convert(picture, unturned);
    apply_orientation(unturned, orientation, shown);
}

bool may_carry_alpha(AVPixelFormat format)
{
    const AVPixFmtDescriptor* descriptor = ff().av_pix_fmt_desc_get(format);
    return !descriptor || (descriptor->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL)) != 0;
}

bool alpha_plane_opaque(const AVFrame* picture)
{
    const AVPixFmtDescriptor* descriptor = ff().av_pix_fmt_desc_get(picture_pixel_format(*picture));
    if (!descriptor || !(descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) ||
        !(descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) || descriptor->nb_components != 4)
        return false;
    const AVComponentDescriptor& alpha = descriptor->comp[3];
    if (alpha.depth != 8 || alpha.step != 1 || alpha.shift != 0 || alpha.offset != 0)
        return false;
    for (int y = 0; y < picture->height; ++y) {
        const std::uint8_t* row =
            picture->data[alpha.plane] + std::ptrdiff_t(y) * picture->linesize[alpha.plane];
        for (int x = 0; x < picture->width; ++x)
            if (row[x] != 255)
                return false;
    }
    return true;
}

std::size_t planar_bytes(const AVFrame* picture)
{
    return planar_bytes(picture->format, picture->width, picture->height);
}

double held_bytes_per_pixel(const AVCodecParameters& stream)
{
    const double pixels = static_cast<double>(stream.width) * static_cast<double>(stream.height);
    const std::size_t planes = planar_bytes(stream.format, stream.width, stream.height);
    return planes != 0 && pixels > 0 ? static_cast<double>(planes) / pixels : 4.0;
}

std::size_t kept_bytes(AVPixelFormat format, int width, int height)
{
    const int bytes = ff().av_image_get_buffer_size(format, width, height, KEPT_ROW_ALIGNMENT);
    return bytes > 0 ? std::size_t(bytes) + KEPT_READ_SLACK : 0;
}

KeptPlanes keep_planes(const AVFrame* picture, std::size_t bytes, PictureArena& arena)
{
    const auto format = static_cast<AVPixelFormat>(picture->format);
    KeptPlanes kept;
    kept.memory = arena.allocate(bytes);
    kept.bytes = bytes;
    kept.frame.reset(ff().av_frame_alloc());
    if (!kept.frame)
        throw std::bad_alloc();
    AVFrame* frame = kept.frame.get();
    ff().av_image_fill_arrays(frame->data, frame->linesize, kept.memory.get(), format,
                              picture->width, picture->height, KEPT_ROW_ALIGNMENT);
    ff().av_image_copy(frame->data, frame->linesize,
                       const_cast<const std::uint8_t**>(picture->data), picture->linesize, format,
                       picture->width, picture->height);
    // What the conversion reads besides the pixels.
    frame->format = picture->format;
    frame->width = picture->width;
    frame->height = picture->height;
    // Copied as bytes: a stream may hold values outside the enumerations, which the
    // conversion reads through the range-checked readers.
    std::memcpy(&frame->colorspace, &picture->colorspace, sizeof frame->colorspace);
    std::memcpy(&frame->color_range, &picture->color_range, sizeof frame->color_range);
    return kept;
}

void VideoPicture::write_rgba(Image& out) const
{
    const ConverterPool::Lease slot = converters_->borrow();
    convert_shown(slot->converter, planes_.frame.get(), orientation_, stored_size_, slot->unturned,
                  out);
}

} // namespace vantelle
