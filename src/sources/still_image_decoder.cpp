/*
 * Reads non-PNG pictures through the FFmpeg libraries that ffmpeg_api loads. StillPicture opens
 * the file and picks its best video stream in the constructor, so size() only reads codec
 * parameters. decode() runs FFmpeg's send and receive loop until the first picture arrives and
 * converts it to RGBA with swscale. Each public function builds its own StillPicture, so reading
 * the size and then decoding opens the file twice. FFmpeg failures become an Error through fail.
 */
#include "sources/still_image_decoder.h"

#include "base/error.h"
#include "base/path_text.h"
#include "sources/ffmpeg_api.h"
#include "sources/ffmpeg_handles.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vantelle {
namespace {

// One picture file opened by FFmpeg's image demuxer, with its first video stream.
class StillPicture {
public:
    explicit StillPicture(const std::filesystem::path& path) : name_(path_to_utf8(path.filename()))
    {
        // Checked before any ff() call, since every FFmpeg function is reached through it.
        if (!ffmpeg_api())
            throw Error("Could not read " + name_ +
                        ": pictures other than PNG are read by FFmpeg, whose libraries could not "
                        "be loaded.");
        // Whatever stops the read reaches the user as an Error; the libraries' log would not.
        ff().av_log_set_level(AV_LOG_QUIET);
        // avformat_open_input frees the context itself when it fails, so input_ takes ownership
        // only after success.
        AVFormatContext* raw = nullptr;
        const std::string text = path_to_utf8(path);
        int code = ff().avformat_open_input(&raw, text.c_str(), nullptr, nullptr);
        if (code < 0)
            fail(code);
        input_.reset(raw);
        code = ff().avformat_find_stream_info(input_.get(), nullptr);
        if (code < 0)
            fail(code);
        // The two -1 arguments let FFmpeg choose the stream; it returns a negative code when there
        // is none.
        stream_ = ff().av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0)
            throw Error("Could not read " + name_ + ": it holds no picture.");
    }

    Size size() const
    {
        const AVCodecParameters& parameters = *input_->streams[stream_]->codecpar;
        // The size comes from probing and may be zero; picture_size rejects that.
        return {parameters.width, parameters.height};
    }

    Image decode()
    {
        const AVCodecParameters& parameters = *input_->streams[stream_]->codecpar;
        const AVCodec* decoder = ff().avcodec_find_decoder(parameters.codec_id);
        if (!decoder)
            throw Error("Could not read " + name_ + ": this FFmpeg has no decoder for " +
                        ff().avcodec_get_name(parameters.codec_id) + " pictures.");
        CodecHandle codec(ff().avcodec_alloc_context3(decoder));
        PictureHandle picture(ff().av_frame_alloc());
        PacketHandle packet(ff().av_packet_alloc());
        if (!codec || !picture || !packet)
            throw Error("Not enough memory to read " + name_ + ".");
        int code = ff().avcodec_parameters_to_context(codec.get(), &parameters);
        // The codec is opened only after the parameters were copied, so one check below covers
        // both steps.
        if (code >= 0)
            code = ff().avcodec_open2(codec.get(), decoder, nullptr);
        if (code < 0)
            fail(code);
        // The first picture the stream gives is the file's; a format that holds more (an
        // animated one) is read for its first.
        bool draining = false;
        // Receives until a picture comes. EAGAIN means the decoder wants input, so the next packet
        // is read. At the end of the file a null packet flushes the decoder for one last receive.
        for (;;) {
            code = ff().avcodec_receive_frame(codec.get(), picture.get());
            if (code >= 0)
                return to_rgba(*picture);
            if (code != AVERROR(EAGAIN) || draining)
                fail(code == AVERROR_EOF ? AVERROR_INVALIDDATA : code);
            code = ff().av_read_frame(input_.get(), packet.get());
            if (code == AVERROR_EOF) {
                draining = true;
                code = ff().avcodec_send_packet(codec.get(), nullptr);
            } else if (code >= 0) {
                // Packets of other streams are dropped, and every packet is unreferenced so the
                // next read can reuse it.
                if (packet->stream_index == stream_)
                    code = ff().avcodec_send_packet(codec.get(), packet.get());
                ff().av_packet_unref(packet.get());
            }
            if (code < 0 && code != AVERROR(EAGAIN))
                fail(code);
        }
    }

private:
    [[noreturn]] void fail(int code) const
    {
        // Zero-filled, so the text stays empty if av_strerror knows nothing about the code.
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        ff().av_strerror(code, text, sizeof text);
        throw Error("Could not read " + name_ +
                    " as a picture: the file may be damaged or in a "
                    "form this FFmpeg cannot decode (FFmpeg says \"" +
                    text + "\").");
    }

    Image to_rgba(const AVFrame& picture) const
    {
        const auto format = static_cast<AVPixelFormat>(picture.format);
        // The same width and height in and out: only the pixel format changes.
        ScalerHandle scaler(ff().sws_getContext(
            picture.width, picture.height, format, picture.width, picture.height, AV_PIX_FMT_RGBA,
            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
        if (!scaler) {
            const char* format_name = ff().av_get_pix_fmt_name(format);
            throw Error("Could not read " + name_ + ": its pixel format (" +
                        (format_name ? format_name : "unknown") + ") cannot be converted.");
        }
        Image image(picture.width, picture.height);
        // swscale may write up to 15 pixels past a row's end, so it writes into rows padded to
        // 64 bytes and only the picture is copied out.
        const std::size_t row_bytes = std::size_t(image.width()) * 4;
        // Example: width 100 gives 400 row bytes, rounded to 448, plus 64, so 512; the extra 64
        // bytes hold the 60 of a 15-pixel overrun.
        const std::size_t padded_row = (row_bytes + 63) / 64 * 64 + 64;
        // One extra row keeps an overrun past the last row inside the buffer.
        std::vector<std::uint8_t> padded(padded_row * std::size_t(image.height() + 1));
        std::uint8_t* target[4] = {padded.data(), nullptr, nullptr, nullptr};
        const int stride[4] = {static_cast<int>(padded_row), 0, 0, 0};
        const int code = ff().sws_scale(scaler.get(), picture.data, picture.linesize, 0,
                                        picture.height, target, stride);
        if (code < 0)
            fail(code);
        // Copies the rows out without their padding.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(image.row(y), padded.data() + std::size_t(y) * padded_row, row_bytes);
        return image;
    }

    std::string name_;
    InputHandle input_;
    int stream_ = -1;
};

} // namespace

// A StillPicture is opened just for the header size and closed at once.
Size still_image_size(const std::filesystem::path& path) { return StillPicture(path).size(); }

Image decode_still_image(const std::filesystem::path& path)
{
    StillPicture still(path);
    Image image = still.decode();
    return image;
}

} // namespace vantelle
