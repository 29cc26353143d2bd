/*
 * Writes small QuickTime clips with FFmpeg's libraries for the video loader tests. write_clip does
 * the whole job: it opens a "mov" output and starts an encoder with a 1/5 time base. It then adds
 * one stream described from that encoder, attaches a display matrix when one is given, writes the
 * header, and encodes one reused frame per picture. Last, it drains the encoder and writes the
 * trailer. The deleter structs tie each FFmpeg object to a unique_ptr, so a thrown error frees
 * whatever was made, and check turns FFmpeg's negative codes into std::runtime_error.
 * write_png_clip and write_yuv420_clip differ only in codec, pixel format and how each frame is
 * filled.
 */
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
        // pb is set only once avio_open has run, so a context freed after an earlier failure has
        // no file to close.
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

// Negative codes are FFmpeg errors. av_strerror turns the code into text, and `step` names the
// stage that failed.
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
    // Nine 32-bit entries: the 3 x 3 matrix that FFmpeg's display functions fill.
    const std::size_t size = 9 * sizeof(std::int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    // Newer libavcodec keeps stream side data in the codec parameters; older versions attach it to
    // the stream itself.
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
    // The rotation is set first and the flip is applied to that matrix, the order DisplayTransform
    // describes.
    av_display_rotation_set(matrix, transform.clockwise_degrees);
    av_display_matrix_flip(matrix, transform.mirror_x, transform.mirror_y);
    std::memcpy(data, matrix, size);
}

// Hands `picture` (null: the end) to the encoder and muxes every packet it has ready.
void encode(AVCodecContext* encoder, const AVFrame* picture, AVFormatContext* output,
            AVStream* stream)
{
    // A null picture starts draining. After that, receive_packet hands back each buffered packet
    // and then AVERROR_EOF.
    check(avcodec_send_frame(encoder, picture), "encoding");
    // One packet is reused for every receive, because av_interleaved_write_frame takes its
    // contents and leaves it empty.
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    for (;;) {
        // EAGAIN means the encoder wants more input and EOF means draining is done; either way
        // this call ends without error.
        const int code = avcodec_receive_packet(encoder, packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return;
        check(code, "encoding");
        packet->duration = 1; // one tick of the encoder's time base, or the last picture has none
        // Timestamps in the encoder's 1/5 units are rescaled to the stream's time base, which the
        // muxer may have changed while writing the header.
        av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet.get()), "muxing");
    }
}

// Writes pictures filled by `fill(frame, index)` as `codec` in `format` at 5 per second.
template <class Fill>
void write_clip(const std::filesystem::path& path, AVCodecID codec_id, AVPixelFormat format,
                Size size, int frame_count, const std::optional<DisplayTransform>& transform,
                Fill&& fill)
{
    const std::string name = path_to_utf8(path);
    AVFormatContext* raw = nullptr;
    // The format is named "mov" outright, so the QuickTime muxer is used whatever the path's
    // extension.
    check(avformat_alloc_output_context2(&raw, nullptr, "mov", name.c_str()), "opening");
    // Wrapped at once so that any later throw frees the context.
    std::unique_ptr<AVFormatContext, OutputCloser> output(raw);

    const AVCodec* codec = avcodec_find_encoder(codec_id);
    if (!codec)
        throw std::runtime_error(std::string("writing the test clip: no encoder for ") +
                                 avcodec_get_name(codec_id));
    std::unique_ptr<AVCodecContext, EncoderFreer> encoder(avcodec_alloc_context3(codec));
    encoder->width = size.width;
    encoder->height = size.height;
    encoder->pix_fmt = format;
    // Each tick is 1/5 s and picture i gets pts i, so 10 pictures last 2 seconds.
    encoder->time_base = AVRational{1, 5};
    check(avcodec_open2(encoder.get(), codec, nullptr), "starting the encoder");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream)
        throw std::runtime_error("writing the test clip: no stream");
    check(avcodec_parameters_from_context(stream->codecpar, encoder.get()), "describing");
    // Only a request: avformat_write_header may pick another time base, which is why encode
    // rescales packets.
    stream->time_base = encoder->time_base;
    if (transform)
        attach_display_matrix(stream, *transform);
    // Opened after the stream is fully described and before the header, which is written through
    // pb.
    check(avio_open(&output->pb, name.c_str(), AVIO_FLAG_WRITE), "creating the file");
    check(avformat_write_header(output.get(), nullptr), "writing the header");

    std::unique_ptr<AVFrame, PictureFreer> frame(av_frame_alloc());
    frame->format = format;
    frame->width = size.width;
    frame->height = size.height;
    // Alignment 0 lets FFmpeg choose. A row may be longer than the width, so the fill functions
    // step rows by linesize.
    check(av_frame_get_buffer(frame.get(), 0), "allocating a picture");
    for (int i = 0; i < frame_count; ++i) {
        // The encoder may still hold a reference to the previous picture; make_writable gives the
        // frame its own buffer before it is overwritten.
        check(av_frame_make_writable(frame.get()), "allocating a picture");
        fill(*frame, i);
        frame->pts = i;
        encode(encoder.get(), frame.get(), output.get(), stream);
    }
    // Draining with a null picture sends the last buffered packets to the file before the trailer.
    encode(encoder.get(), nullptr, output.get(), stream);
    check(av_write_trailer(output.get()), "finishing");
}

// Clamps a computed colour component into 0..255.
std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

std::optional<std::string> clip_writing_unavailable()
{
    std::string missing;
    // Collects every missing piece, so the skip message names them all, joined by commas.
    const auto need = [&](bool present, const char* what) {
        if (!present)
            missing += (missing.empty() ? "" : ", ") + std::string(what);
    };
    need(avcodec_find_encoder(AV_CODEC_ID_PNG) != nullptr, "the PNG encoder");
    need(avcodec_find_encoder(AV_CODEC_ID_FFV1) != nullptr, "the FFV1 encoder");
    need(av_guess_format("mov", nullptr, nullptr) != nullptr, "the QuickTime muxer");
    if (missing.empty())
        return std::nullopt;
    return "this FFmpeg cannot write the test clips: it lacks " + missing;
}

void write_png_clip(const std::filesystem::path& path, const Image& picture, int frame_count,
                    const std::optional<DisplayTransform>& transform)
{
    // RGB24 packs three bytes a pixel, and the Image's alpha is dropped.
    write_clip(path, AV_CODEC_ID_PNG, AV_PIX_FMT_RGB24, picture.size(), frame_count, transform,
               [&](AVFrame& frame, int) {
                   for (int y = 0; y < picture.height(); ++y)
                       for (int x = 0; x < picture.width(); ++x) {
                           const Rgba c = picture.pixel(x, y);
                           std::uint8_t* p = frame.data[0] + y * frame.linesize[0] + x * 3;
                           p[0] = c.r, p[1] = c.g, p[2] = c.b;
                       }
               });
}

void write_yuv420_clip(const std::filesystem::path& path, const std::vector<Image>& pictures,
                       const std::optional<DisplayTransform>& transform)
{
    // The first picture sets the clip's size, so an empty list has none to give.
    if (pictures.empty())
        throw std::runtime_error("writing the test clip: no pictures");
    const Size size = pictures.front().size();
    write_clip(path, AV_CODEC_ID_FFV1, AV_PIX_FMT_YUV420P, size, static_cast<int>(pictures.size()),
               transform, [&](AVFrame& frame, int index) {
                   const Image& picture = pictures[static_cast<std::size_t>(index)];
                   // Limited-range BT.601; chroma from the top left pixel of each 2 x 2 block.
                   for (int y = 0; y < size.height; ++y)
                       for (int x = 0; x < size.width; ++x) {
                           const Rgba c = picture.pixel(x, y);
                           frame.data[0][y * frame.linesize[0] + x] =
                               clamp_byte(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
                           // Chroma is written once per 2 x 2 block, from the pixel with even
                           // coordinates. With an odd width or height, the last column or row
                           // starts a block of its own, e.g. x = 4 of width 5 fills chroma column
                           // 2.
                           if (x % 2 != 0 || y % 2 != 0)
                               continue;
                           frame.data[1][y / 2 * frame.linesize[1] + x / 2] =
                               clamp_byte(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
                           frame.data[2][y / 2 * frame.linesize[2] + x / 2] =
                               clamp_byte(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
                       }
               });
}

} // namespace vantelle::testing_support
