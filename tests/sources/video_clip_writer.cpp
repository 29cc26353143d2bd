#include "video_clip_writer.h"

#include "base/path_text.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantelle::testing_support {
namespace {

struct OutputCloser {
    void operator()(AVFormatContext* c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct EncoderFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PictureFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

void check(int code, const char* step)
{
    if (code < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        throw std::runtime_error(std::string("writing the test clip: ") + step + ": " + text);
    }
}

void attach_display_matrix(AVStream* stream, const DisplayTransform& transform)
{
    const std::size_t size = 9 * sizeof(std::int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    AVPacketSideData* side = av_packet_side_data_new(&stream->codecpar->coded_side_data,
                                                     &stream->codecpar->nb_coded_side_data,
                                                     AV_PKT_DATA_DISPLAYMATRIX, size, 0);
    std::uint8_t* data = side ? side->data : nullptr;
#else
    std::uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, size);
#endif
    if (!data)
        throw std::runtime_error("writing the test clip: no memory for the display matrix");
    std::int32_t matrix[9];
    av_display_rotation_set(matrix, transform.clockwise_degrees);
    av_display_matrix_flip(matrix, transform.mirror_x, transform.mirror_y);
    std::memcpy(data, matrix, size);
}

// Hands `picture` (null: the end) to the encoder and muxes every packet it has ready.
void encode(AVCodecContext* encoder, const AVFrame* picture, AVFormatContext* output,
            AVStream* stream)
{
    check(avcodec_send_frame(encoder, picture), "encoding");
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    for (;;) {
        const int code = avcodec_receive_packet(encoder, packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return;
        check(code, "encoding");
        packet->duration = 1; // one tick of the encoder's time base, or the last picture has none
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet.get()), "muxing");
    }
}

} // namespace

void write_png_clip(const std::filesystem::path& path, const Image& picture, int frame_count,
                    const std::optional<DisplayTransform>& transform)
{
    const std::string name = path_to_utf8(path);
    AVFormatContext* raw = nullptr;
    check(avformat_alloc_output_context2(&raw, nullptr, "mov", name.c_str()), "opening");
    std::unique_ptr<AVFormatContext, OutputCloser> output(raw);

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec)
        throw std::runtime_error("writing the test clip: no PNG encoder");
    std::unique_ptr<AVCodecContext, EncoderFreer> encoder(avcodec_alloc_context3(codec));
    encoder->width = picture.width();
    encoder->height = picture.height();
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    encoder->time_base = AVRational{1, 5};
    check(avcodec_open2(encoder.get(), codec, nullptr), "starting the encoder");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream)
        throw std::runtime_error("writing the test clip: no stream");
    check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "describing");
    stream->time_base = encoder->time_base;
    if (transform)
        attach_display_matrix(stream, *transform);
    check(avio_open(&output->pb, name.c_str(), AVIO_FLAG_WRITE), "creating the file");
    check(avformat_write_header(output.get(), nullptr), "writing the header");

    std::unique_ptr<AVFrame, PictureFreer> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = picture.width();
    frame->height = picture.height();
    check(av_frame_get_buffer(frame.get(), 0), "allocating a picture");
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba c = picture.pixel(x, y);
            std::uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 3;
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    for (int i = 0; i < frame_count; ++i) {
        frame->pts = i;
        encode(encoder.get(), frame.get(), output.get(), stream);
    }
    encode(encoder.get(), nullptr, output.get(), stream);
    check(av_write_trailer(output.get()), "finishing");
}

} // namespace vantelle::testing_support
