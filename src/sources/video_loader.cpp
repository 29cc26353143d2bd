#include "sources/video_loader.h"

#include "base/error.h"
#include "base/path_text.h"
#include "sources/ffmpeg_api.h"
#include "sources/ffmpeg_failure.h"
#include "sources/ffmpeg_handles.h"
#include "sources/source_file.h"
#include "sources/tick_sampler.h"
#include "sources/video_read_ahead.h"
#include "sources/video_sampled_frames.h"
#include "sources/video_stream_values.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

// The program writes nothing to a console, and the libraries' warnings are not the user's
// concern: whatever stops a load reaches the user as an Error.
void silence_library_log() { ff().av_log_set_level(AV_LOG_QUIET); }

// FFmpeg reads single pictures (PNG, JPEG, ...) as one-frame videos through its image demuxers;
// here a picture is not a video, and sampling it would end in nothing or in a lone frame.
bool is_still_picture_format(const AVInputFormat* format)
{
    const std::string name = format->name;
    const std::string pipe = "_pipe";
    return name == "image2" || (name.size() > pipe.size() &&
                                name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0);
}

std::int64_t picture_duration(const AVFrame* picture)
{
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return picture->duration;
#else
    return picture->pkt_duration;
#endif
}

// Whether a VP8 or VP9 stream carries an alpha picture beside each picture, as WebM stickers
// do: Matroska flags it with the track's alpha_mode.
bool carries_side_alpha(const AVStream& stream, AVCodecID id)
{
    if (id != AV_CODEC_ID_VP8 && id != AV_CODEC_ID_VP9)
        return false;
    const AVDictionaryEntry* mode = ff().av_dict_get(stream.metadata, "alpha_mode", nullptr, 0);
    return mode && std::strcmp(mode->value, "1") == 0;
}

// FFmpeg's own VP8 and VP9 decoders leave out the alpha a WebM carries beside each picture
// (flagged by the stream's alpha_mode); libvpx's decoders read it. Null when the stream has no
// such alpha or this FFmpeg has no libvpx decoder.
const AVCodec* alpha_reading_decoder(const AVStream& stream, AVCodecID id)
{
    if (!carries_side_alpha(stream, id))
        return nullptr;
    return ff().avcodec_find_decoder_by_name(id == AV_CODEC_ID_VP9 ? "libvpx-vp9" : "libvpx");
}

// Decodes one video stream and samples it at a constant rate as TickSampler tells; each sampled
// frame goes to SampledFrames. Packets wait in a VideoReadAhead, which tells which pictures need
// not be decoded.
class VideoReader {
public:
    VideoReader(const std::filesystem::path& path, double rate, int duration_ms, int max_frames,
                FrameSink& sink)
        : path_(path), name_(path_to_utf8(path.filename())), rate_(rate), max_frames_(max_frames)
    {
        open_input();
        open_decoder();
        tick_base_ = av_inv_q(ff().av_d2q(rate, 1 << 20));
        const AVRational frame_rate =
            stream_->avg_frame_rate.num > 0 ? stream_->avg_frame_rate : stream_->r_frame_rate;
        if (frame_rate.num > 0 && frame_rate.den > 0)
            default_duration_ = ff().av_rescale_q(1, av_inv_q(frame_rate), stream_->time_base);
        // Times count from the start of the file, as FFmpeg's own tool counts them.
        if (input_->start_time != AV_NOPTS_VALUE)
            start_offset_ = ff().av_rescale_q(input_->start_time, ff().av_get_time_base_q(),
                                              stream_->time_base);
        // Only for showing progress: the stated length may be missing or a little off.
        int expected = 0;
        if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0) {
            const double ticks =
                std::ceil(static_cast<double>(input_->duration) / AV_TIME_BASE * rate);
            expected = static_cast<int>(std::min<double>(ticks, max_frames_));
        }
        frames_.emplace(path_, name_, duration_ms, max_frames, sink, *stream_, expected);
    }

    // Reads the file to its end, or until the frame list holds max_frames, appending the sampled
    // frames. Throws Error when the file cannot be read or nothing in it decodes.
    VideoRun run()
    {
        try {
            decode_all();
        } catch (...) {
            frames_->finish_after_failure();
            throw;
        }
        frames_->finish();
        VideoRun result;
        result.rate = rate_;
        result.max_frames = max_frames_;
        if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0)
            result.stated_seconds = static_cast<double>(input_->duration) / AV_TIME_BASE;
        // Full before the last picture's time was reached: the rest of the video is left out,
        // unless the stated length holds no more ticks (the cap stopped the reading just as the
        // last picture came, before its end could be seen).
        const bool stated_fits = result.stated_seconds &&
                                 std::ceil(*result.stated_seconds * rate_ - 1e-6) <= max_frames_;
        result.cut = frames_->full() && !reached_end_ && !stated_fits;
        result.alpha_dropped = alpha_dropped_;
        return result;
    }

private:
    void decode_all()
    {
        if (frames_->full())
            return;
        held_.reset(ff().av_frame_alloc());
        incoming_.reset(ff().av_frame_alloc());
        if (!held_ || !incoming_)
            throw Error("Not enough memory to decode " + name_);
        for (;;) {
            PacketHandle packet = spare_packet();
            const int code = ff().av_read_frame(input_.get(), packet.get());
            if (code == AVERROR_EOF)
                break;
            if (code < 0) {
                // What was read before the failure may hold every frame wanted.
                if (!send_all_ahead())
                    return;
                throw Error("Could not read video file " + name_ + ": " +
                            ffmpeg_failure_text(code));
            }
            if (packet->stream_index != stream_->index) {
                ff().av_packet_unref(packet.get());
                spare_.push_back(std::move(packet));
                continue;
            }
            const PacketTiming timing = packet_timing(*packet);
            ahead_->add(std::move(packet), timing);
            if (ahead_->full() && !send_first())
                return;
        }
        if (!send_all_ahead())
            return;
        // Drain the decoder: with frame threads and reordering it still holds the last pictures.
        send(nullptr);
        if (receive())
            finish();
        if (frames_->added() == 0 && first_decode_error_ != 0)
            throw Error("Could not decode video file " + name_ + ": " +
                        ffmpeg_failure_text(first_decode_error_));
    }

    PacketHandle spare_packet()
    {
        if (spare_.empty()) {
            PacketHandle packet(ff().av_packet_alloc());
            if (!packet)
                throw Error("Not enough memory to decode " + name_);
            return packet;
        }
        PacketHandle packet = std::move(spare_.back());
        spare_.pop_back();
        return packet;
    }

    // What the read-ahead reads of a packet: a timestamp the sampler counts from as it stands is
    // present, and far enough from the ends of its range that counting it from the start of the
    // file cannot overflow; any other the sampler alone guesses.
    PacketTiming packet_timing(const AVPacket& packet) const
    {
        constexpr std::int64_t FAR = std::int64_t{1} << 62;
        PacketTiming timing;
        timing.time = packet.pts;
        timing.timed = packet.pts != AV_NOPTS_VALUE && packet.pts > -FAR && packet.pts < FAR &&
                       start_offset_ > -FAR && start_offset_ < FAR;
        timing.tick = timing.timed ? to_tick(packet.pts - start_offset_) : 0;
        timing.shown = (packet.flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT)) == 0;
        return timing;
    }

    // Decodes every packet waiting. False once enough frames exist.
    bool send_all_ahead()
    {
        while (!ahead_->empty())
            if (!send_first())
                return false;
        return true;
    }

    // Decodes the oldest packet waiting. False once enough frames exist.
    bool send_first()
    {
        auto [packet, skippable] = ahead_->take();
        // H.264's decoder skips exactly the pictures no other refers to, taking the setting anew
        // with every packet.
        codec_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        send(packet.get());
        ff().av_packet_unref(packet.get());
        spare_.push_back(std::move(packet));
        return receive();
    }

    void open_input()
    {
        AVFormatContext* raw = nullptr;
        const std::string text = path_to_utf8(path_);
        const int code = ff().avformat_open_input(&raw, text.c_str(), nullptr, nullptr);
        if (code < 0)
            throw Error("Could not open video file " + name_ + ": " + ffmpeg_failure_text(code));
        input_.reset(raw);
        if (is_still_picture_format(input_->iformat))
            throw Error("Not a video file: " + name_ + " holds a still picture.");
        const int info = ff().avformat_find_stream_info(input_.get(), nullptr);
        if (info < 0)
            throw Error("Could not read video file " + name_ + ": " + ffmpeg_failure_text(info));
    }

    void open_decoder()
    {
        const int index =
            ff().av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index < 0)
            throw Error("No video stream in " + name_);
        stream_ = input_->streams[index];
        const AVCodecID id = stream_codec_id(*stream_->codecpar);
        const AVCodec* decoder = alpha_reading_decoder(*stream_, id);
        alpha_dropped_ = !decoder && carries_side_alpha(*stream_, id);
        if (!decoder)
            decoder = ff().avcodec_find_decoder(id);
        if (!decoder)
            throw Error("Unsupported video codec in " + name_ + " (" + ff().avcodec_get_name(id) +
                        ")");
        codec_.reset(ff().avcodec_alloc_context3(decoder));
        if (!codec_)
            throw Error("Not enough memory to decode " + name_);
        int code = ff().avcodec_parameters_to_context(codec_.get(), stream_->codecpar);
        if (code >= 0) {
            codec_->thread_count = 0; // as many threads as the machine has
            codec_->pkt_timebase = stream_->time_base;
            // H.264 marks every picture that no other refers to. (HEVC's marks hold within one
            // temporal layer only: a picture marked so may still be referred to.)
            ahead_.emplace(id == AV_CODEC_ID_H264);
            code = ff().avcodec_open2(codec_.get(), decoder, nullptr);
        }
        if (code < 0)
            throw Error("Could not start decoding " + name_ + ": " + ffmpeg_failure_text(code));
    }

    // Hands a packet, or the end of the stream when null, to the decoder. Every picture it had
    // ready was taken before, so it always has room.
    void send(const AVPacket* packet)
    {
        const int code = ff().avcodec_send_packet(codec_.get(), packet);
        if (code < 0 && code != AVERROR_EOF)
            note_decode_error(code);
    }

    // Samples every picture the decoder has ready. False once enough frames exist.
    bool receive()
    {
        for (;;) {
            const int code = ff().avcodec_receive_frame(codec_.get(), incoming_.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return true;
            if (code < 0)
                note_decode_error(code);
            else {
                check_timestamps(incoming_.get());
                if (!sample(incoming_.get()))
                    return false;
            }
        }
    }

    // A damaged packet costs its pictures, not the video: like FFmpeg's own tool, decoding goes
    // on past bad data (a cut-off download still loads). Anything else stops the load.
    void note_decode_error(int code)
    {
        if (code != AVERROR_INVALIDDATA)
            throw Error("Could not decode video file " + name_ + ": " + ffmpeg_failure_text(code));
        ahead_->damaged_picture();
        if (first_decode_error_ == 0)
            first_decode_error_ = code;
    }

    // Tells the read-ahead whether the sampler takes the picture's own timestamp, in order.
    void check_timestamps(const AVFrame* picture)
    {
        const std::int64_t pts = picture->pts;
        ahead_->decoded(pts == AV_NOPTS_VALUE ? std::nullopt : std::optional(pts),
                        picture->best_effort_timestamp == pts);
    }

    bool sample(AVFrame* picture)
    {
        std::int64_t time = picture->best_effort_timestamp;
        // A picture without a timestamp follows the previous one.
        time = time == AV_NOPTS_VALUE ? end_time_ : time - start_offset_;
        const std::int64_t duration = picture_duration(picture);
        end_time_ = time + (duration > 0 ? duration : default_duration_);
        const std::int64_t tick = to_tick(time);
        if (!ticks_.holding())
            frames_->start(picture);
        // The held picture stays on screen for every tick before the new one is due.
        while (ticks_.held_due_before(tick))
            if (!emit_held())
                return false;
        hold(picture, tick);
        return true;
    }

    void finish()
    {
        const std::int64_t end_tick = to_tick(end_time_);
        while (ticks_.held_due_before_end(end_tick))
            if (!emit_held())
                break;
        reached_end_ = ticks_.reached(end_tick);
    }

    std::int64_t to_tick(std::int64_t time) const
    {
        return ff().av_rescale_q_rnd(
            time, stream_->time_base, tick_base_,
            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    }

    void hold(AVFrame* picture, std::int64_t tick)
    {
        ff().av_frame_unref(held_.get());
        ff().av_frame_move_ref(held_.get(), picture);
        ticks_.hold(tick);
        held_emitted_ = false;
    }

    // Hands the held picture on for the current tick. False once enough frames exist.
    bool emit_held()
    {
        const bool more = frames_->add(held_.get(), held_emitted_);
        held_emitted_ = true;
        ticks_.shown();
        return more;
    }

    std::filesystem::path path_;
    std::string name_;
    double rate_;
    int max_frames_;

    InputHandle input_;
    AVStream* stream_ = nullptr;
    CodecHandle codec_;
    PictureHandle held_;
    PictureHandle incoming_;
    std::optional<VideoReadAhead<PacketHandle>> ahead_; // set once the codec is known
    std::vector<PacketHandle> spare_;
    bool alpha_dropped_ = false;

    AVRational tick_base_{1, 10};
    std::int64_t default_duration_ = 0;
    std::int64_t start_offset_ = 0;
    std::int64_t end_time_ = 0;
    TickSampler ticks_;
    int first_decode_error_ = 0;
    bool held_emitted_ = false;
    bool reached_end_ = false;            // every tick up to the last picture's end was sampled
    std::optional<SampledFrames> frames_; // set once the stream is known
};

} // namespace

bool video_decoding_available() { return ffmpeg_api() != nullptr; }

namespace {

VideoRun read_video(const std::filesystem::path& path, double rate, int duration_ms, int max_frames,
                    FrameSink& sink)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        throw Error("The video sampling rate must be a positive number of frames per second.");
    if (!video_decoding_available())
        throw Error(VIDEO_MODULE_MISSING);
    require_regular_source(path);
    silence_library_log();
    VideoReader reader(path, rate, duration_ms, max_frames, sink);
    return reader.run();
}

} // namespace

VideoRun decode_video(const std::filesystem::path& path, double rate, int duration_ms,
                      int max_frames, FrameSink& sink)
{
    return read_video(path, rate, duration_ms, max_frames, sink);
}

} // namespace vantelle
