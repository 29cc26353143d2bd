/*
 * unique_ptr owners for FFmpeg objects whose deleters free through ff(). A non-empty handle can
 * exist only after the table has loaded, and unique_ptr never calls the deleter on an empty
 * handle.
 */
#pragma once

#include "sources/ffmpeg_api.h"

#include <memory>

namespace vantelle {

// Owners of FFmpeg's objects, each freed through the loaded table.
struct InputCloser {
    void operator()(AVFormatContext* c) const { ff().avformat_close_input(&c); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { ff().avcodec_free_context(&c); }
};
struct PictureFreer {
    void operator()(AVFrame* f) const { ff().av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { ff().av_packet_free(&p); }
};
struct ScalerFreer {
    // sws_freeContext takes the pointer itself, whereas the other freeing calls take its address
    // and clear only the deleter's local copy.
    void operator()(SwsContext* s) const { ff().sws_freeContext(s); }
};
using InputHandle = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using PictureHandle = std::unique_ptr<AVFrame, PictureFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

} // namespace vantelle
