/*
 * Tests the readers that turn raw numbers found in FFmpeg structures into colour matrices, colour
 * ranges, pixel formats and codec IDs. Known values must come back unchanged, and any number
 * outside the enumeration, or unassigned within it, must come back as the "unspecified" or "none"
 * value. store_raw writes an arbitrary int into an enumeration field byte for byte, as C code can,
 * so out-of-range values can be planted where C++ assignment would not allow them.
 */
#include "sources/video_stream_values.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantelle {
namespace {

// Stores `raw` in an enumeration field the way FFmpeg's C code does, whatever the number.
template <typename Enumeration> void store_raw(Enumeration& field, int raw)
{
    // Copying an int is only valid if the enumeration is int-sized.
    static_assert(sizeof field == sizeof raw);
    // Copies the bytes instead of casting, so values outside the enumeration's range are still
    // stored exactly.
    std::memcpy(&field, &raw, sizeof raw);
}

TEST(VideoStreamValues, UnknownColourNumbersReadAsUnspecifiedAndKnownOnesAsThemselves)
{
    // Each row is a raw value and the expected reading. NB - 1 is the last known matrix, while NB,
    // negative numbers and the int maximum fall outside the enumeration.
    const int matrices[][2] = {
        {AVCOL_SPC_BT709, AVCOL_SPC_BT709},    {AVCOL_SPC_NB - 1, AVCOL_SPC_NB - 1},
        {AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED}, {64, AVCOL_SPC_UNSPECIFIED},
        {-1, AVCOL_SPC_UNSPECIFIED},           {0x7fffffff, AVCOL_SPC_UNSPECIFIED}};
    for (const auto& [raw, expected] : matrices) {
        // A zeroed frame, so only the field under test is set.
        AVFrame picture{};
        store_raw(picture.colorspace, raw);
        EXPECT_EQ(picture_colour_matrix(picture), expected) << raw;
    }
    const int ranges[][2] = {{AVCOL_RANGE_MPEG, AVCOL_RANGE_MPEG},
                             {AVCOL_RANGE_JPEG, AVCOL_RANGE_JPEG},
                             {AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED},
                             {64, AVCOL_RANGE_UNSPECIFIED},
                             {-1, AVCOL_RANGE_UNSPECIFIED}};
    for (const auto& [raw, expected] : ranges) {
        AVFrame picture{};
        store_raw(picture.color_range, raw);
        EXPECT_EQ(picture_colour_range(picture), expected) << raw;
    }
}

TEST(VideoStreamValues, PixelFormatsAndCodecsThisFfmpegDoesNotKnowReadAsNone)
{
    AVFrame picture{};
    const int formats[][2] = {{AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
                              {AV_PIX_FMT_RGBA, AV_PIX_FMT_RGBA},
                              {AV_PIX_FMT_NB, AV_PIX_FMT_NONE},
                              {-7, AV_PIX_FMT_NONE},
                              {1 << 20, AV_PIX_FMT_NONE}};
    for (const auto& [raw, expected] : formats) {
        // AVFrame stores its format as a plain int, so direct assignment can plant any value.
        picture.format = raw;
        EXPECT_EQ(picture_pixel_format(picture), expected) << raw;
    }

    AVCodecParameters parameters{};
    // These are codec IDs that are known, one far past the numbering, one negative, and one that
    // falls in a gap.
    const int codecs[][2] = {{AV_CODEC_ID_H264, AV_CODEC_ID_H264},
                             {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG2VIDEO},
                             {0x7ffff, AV_CODEC_ID_NONE},
                             {-2, AV_CODEC_ID_NONE},
                             {0x18fff, AV_CODEC_ID_NONE}}; // inside the numbering, unassigned
    for (const auto& [raw, expected] : codecs) {
        store_raw(parameters.codec_id, raw);
        EXPECT_EQ(stream_codec_id(parameters), expected) << raw;
    }
}

} // namespace
} // namespace vantelle
