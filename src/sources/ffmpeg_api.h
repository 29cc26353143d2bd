/*
 * Gathers every FFmpeg function the decoder uses into one table of pointers, so the libraries can
 * be loaded on demand rather than linked. VANTELLE_FFMPEG_FUNCTIONS lists each function with the
 * library that holds it. It is expanded here to declare one member per function, typed by
 * decltype(&::name), and in ffmpeg_api.cpp to look each name up in its library. Adding a function
 * therefore takes one line in the list, and both the member and its lookup follow from it. ff()
 * dereferences the table without a check, so it may only be called once ffmpeg_api() has returned
 * non-null.
 */
#pragma once

// FFmpeg's libraries are loaded when the first video is, not when the program starts: they
// and the hundred-odd libraries they bring take longer to load than a small GIF takes to
// convert. The decoder calls FFmpeg only through this table.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the decoder calls, with the library that holds it.
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
#define VANTELLE_FFMPEG_SIDE_DATA(F) F(avcodec, av_packet_side_data_get)
#else
// Which side-data getter the build uses depends on the libavcodec it is compiled against: from
// 60.30.100 on it is av_packet_side_data_get in avcodec, and before that it is
// av_stream_get_side_data in avformat. Only one member exists in a given build, so any code that
// names it has to use the same version test.
#define VANTELLE_FFMPEG_SIDE_DATA(F) F(avformat, av_stream_get_side_data)
#endif
// In each entry, the library must be one of the four that the loader opens (avutil, avcodec,
// avformat, swscale), and the name must be declared by the headers above. If any listed function
// is missing at run time, the whole table is refused, so each new entry becomes a requirement for
// loading any video at all.
#define VANTELLE_FFMPEG_FUNCTIONS(F)                                                               \
    F(avutil, av_d2q)                                                                              \
    F(avutil, av_dict_get)                                                                         \
    F(avutil, av_display_rotation_get)                                                             \
    F(avutil, av_frame_alloc)                                                                      \
    F(avutil, av_frame_free)                                                                       \
    F(avutil, av_frame_move_ref)                                                                   \
    F(avutil, av_frame_unref)                                                                      \
    F(avutil, av_get_pix_fmt_name)                                                                 \
    F(avutil, av_get_time_base_q)                                                                  \
    F(avutil, av_image_copy)                                                                       \
    F(avutil, av_image_fill_arrays)                                                                \
    F(avutil, av_image_get_buffer_size)                                                            \
    F(avutil, av_log_set_level)                                                                    \
    F(avutil, av_pix_fmt_desc_get)                                                                 \
    F(avutil, av_rescale_q)                                                                        \
    F(avutil, av_rescale_q_rnd)                                                                    \
    F(avutil, av_strerror)                                                                         \
    F(avcodec, av_packet_alloc)                                                                    \
    F(avcodec, av_packet_free)                                                                     \
    F(avcodec, av_packet_unref)                                                                    \
    F(avcodec, avcodec_alloc_context3)                                                             \
    F(avcodec, avcodec_descriptor_get)                                                             \
    F(avcodec, avcodec_find_decoder)                                                               \
    F(avcodec, avcodec_find_decoder_by_name)                                                       \
    F(avcodec, avcodec_free_context)                                                               \
    F(avcodec, avcodec_get_name)                                                                   \
    F(avcodec, avcodec_open2)                                                                      \
    F(avcodec, avcodec_parameters_to_context)                                                      \
    F(avcodec, avcodec_receive_frame)                                                              \
    F(avcodec, avcodec_send_packet)                                                                \
    F(avformat, av_find_best_stream)                                                               \
    F(avformat, av_read_frame)                                                                     \
    F(avformat, avformat_close_input)                                                              \
    F(avformat, avformat_find_stream_info)                                                         \
    F(avformat, avformat_open_input)                                                               \
    F(swscale, sws_freeContext)                                                                    \
    F(swscale, sws_getCoefficients)                                                                \
    F(swscale, sws_getContext)                                                                     \
    F(swscale, sws_scale)                                                                          \
    F(swscale, sws_setColorspaceDetails)                                                           \
    VANTELLE_FFMPEG_SIDE_DATA(F)

namespace vantelle {

struct FfmpegApi {
// Every member starts null. The loader returns a table only when every lookup succeeded, so no
// member of a table that ffmpeg_api() hands out is ever null.
#define VANTELLE_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
    VANTELLE_FFMPEG_FUNCTIONS(VANTELLE_FFMPEG_MEMBER)
#undef VANTELLE_FFMPEG_MEMBER
};

// The table, its libraries loaded on the first call; null when a library or a function of it
// is missing (the program then converts GIFs only).
const FfmpegApi* ffmpeg_api();

// The loaded table; only for code reached after ffmpeg_api() answered.
inline const FfmpegApi& ff() { return *ffmpeg_api(); }

} // namespace vantelle
