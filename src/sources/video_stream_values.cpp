#include "sources/video_stream_values.h"

#include "sources/ffmpeg_api.h"

extern "C" {
#include <libavcodec/codec_desc.h>
#include <libavutil/pixdesc.h>
}

#include <cstring>

namespace vantelle {
namespace {

// The field's bytes as the int the C code stored there, without reading it as the enumeration.
template <typename Enumeration> int raw_value(const Enumeration& field)
{
    static_assert(sizeof(Enumeration) == sizeof(int), "FFmpeg stores its enumerations as int");
    int value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

// `raw` as the enumeration when it lies in [0, count), else `unknown`.
template <typename Enumeration> Enumeration below(int raw, int count, Enumeration unknown)
{
    return raw >= 0 && raw < count ? static_cast<Enumeration>(raw) : unknown;
}

} // namespace

AVColorSpace picture_colour_matrix(const AVFrame& picture)
{
    return below(raw_value(picture.colorspace), AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED);
}

AVColorRange picture_colour_range(const AVFrame& picture)
{
    return below(raw_value(picture.color_range), AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED);
}

AVPixelFormat picture_pixel_format(const AVFrame& picture)
{
    // A plain int in AVFrame; still checked, as every later call takes it as the enumeration.
    const AVPixelFormat format = below(picture.format, AV_PIX_FMT_NB, AV_PIX_FMT_NONE);
    return format != AV_PIX_FMT_NONE && ff().av_pix_fmt_desc_get(format) ? format : AV_PIX_FMT_NONE;
}

AVCodecID stream_codec_id(const AVCodecParameters& parameters)
{
    // Codec numbers run in separate blocks up to the last pseudo codec; FFmpeg describes each
    // one it knows.
    const auto id =
        below(raw_value(parameters.codec_id), AV_CODEC_ID_WRAPPED_AVFRAME + 1, AV_CODEC_ID_NONE);
    return ff().avcodec_descriptor_get(id) ? id : AV_CODEC_ID_NONE;
}

} // namespace vantelle
