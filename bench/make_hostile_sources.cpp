// Writes the tiny sources whose headers declare far more decoded frames than their size
// suggests, for measuring how a load of each ends (bench/README.md, "Oversized sources"):
//
//   gif_4096_screen_100_frames.gif   2.3 KB: a 4096 x 4096 screen and 100 one-pixel images
//   gif_16384_screen.gif             51 bytes: a 16384 x 16384 screen and one one-pixel image
//   still_1080p_60s.mov              two identical 1920 x 1080 pictures 60 s apart
//
// Usage: make_hostile_sources FOLDER
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_word(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A GIF89a with a two-colour table whose images are each one pixel at the top left, shown for
// 0.1 s; the decoder composes each onto the whole screen.
Bytes tiny_images_gif(int screen_side, int images)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put_word(out, screen_side);
    put_word(out, screen_side);
    out.insert(out.end(),
               {0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff}); // flags, background, aspect, 2 colours
    for (int i = 0; i < images; ++i) {
        out.insert(out.end(), {0x21, 0xf9, 4, 0, 10, 0, 0, 0}); // graphic control: 10 cs
        out.push_back(0x2c);
        put_word(out, 0);
        put_word(out, 0);
        put_word(out, 1);
        put_word(out, 1);
        out.push_back(0);
        // LZW with 2-bit minimum code size: clear (4), index 0, end (5) in 3-bit codes.
        out.insert(out.end(), {2, 2, 0x44, 0x01, 0});
    }
    out.push_back(0x3b);
    return out;
}

void write_bytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("could not write " + path.string());
}

void check(int code, const char* step)
{
    if (code < 0)
        throw std::runtime_error(std::string("writing the clip: ") + step);
}

void encode(AVCodecContext* encoder, const AVFrame* picture, AVFormatContext* output,
            AVStream* stream)
{
    check(avcodec_send_frame(encoder, picture), "encoding");
    AVPacket* packet = av_packet_alloc();
    for (;;) {
        const int code = avcodec_receive_packet(encoder, packet);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            break;
        check(code, "encoding");
        packet->duration = 1;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet), "muxing");
    }
    av_packet_free(&packet);
}

// One grey 1920 x 1080 picture at 0 s and again at 60 s, as PNG in QuickTime: a sampling load
// repeats it for every tick in between.
void write_still_clip(const std::filesystem::path& path)
{
    const std::string name = path.string();
    AVFormatContext* output = nullptr;
    check(avformat_alloc_output_context2(&output, nullptr, "mov", name.c_str()), "opening");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec)
        throw std::runtime_error("writing the clip: no PNG encoder");
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = 1920;
    encoder->height = 1080;
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    encoder->time_base = AVRational{1, 1};
    check(avcodec_open2(encoder, codec, nullptr), "starting the encoder");
    AVStream* stream = avformat_new_stream(output, nullptr);
    check(avcodec_parameters_from_context(stream->codecpar, encoder), "describing");
    stream->time_base = encoder->time_base;
    check(avio_open(&output->pb, name.c_str(), AVIO_FLAG_WRITE), "creating the file");
    check(avformat_write_header(output, nullptr), "writing the header");
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = 1920;
    frame->height = 1080;
    check(av_frame_get_buffer(frame, 0), "allocating a picture");
    for (int y = 0; y < frame->height; ++y)
        std::fill_n(frame->data[0] + y * frame->linesize[0], frame->width * 3, std::uint8_t{128});
    for (const int second : {0, 60}) {
        frame->pts = second;
        encode(encoder, frame, output, stream);
    }
    encode(encoder, nullptr, output, stream);
    check(av_write_trailer(output), "finishing");
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hostile_sources FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        write_bytes(folder / "gif_4096_screen_100_frames.gif", tiny_images_gif(4096, 100));
        write_bytes(folder / "gif_16384_screen.gif", tiny_images_gif(16384, 1));
        write_still_clip(folder / "still_1080p_60s.mov");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
