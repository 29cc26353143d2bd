#pragma once

#include <cstdint> // FFmpeg's headers need its constant macros first in C++

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavcodec/codec_par.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace vantelle {

// FFmpeg's C code stores whatever number a file declares in its enumeration fields, and C++ may
// not even read such a field as its enumeration when the number is none of its values. These
// read the raw number and give the value to use: an unknown number becomes the "unspecified"
// or "none" value, exactly as an absent one would.

AVColorSpace picture_colour_matrix(const AVFrame& picture);
AVColorRange picture_colour_range(const AVFrame& picture);

// AV_PIX_FMT_NONE when the picture's format is no pixel format this FFmpeg knows.
AVPixelFormat picture_pixel_format(const AVFrame& picture);

// AV_CODEC_ID_NONE when the stream names no codec this FFmpeg knows.
AVCodecID stream_codec_id(const AVCodecParameters& parameters);

} // namespace vantelle
