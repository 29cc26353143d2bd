#pragma once

#include "sources/unshown_pictures.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace vantelle {

// Whether the decoder may be told to skip pictures nothing refers to and no tick shows, and when
// it may not, the first reason found. Once off, skipping stays off for the rest of the stream:
// the reasons all say the sampler may come to show a picture the record holds replaced.
enum class Skipping {
    On,
    CodecUnmarked,        // the codec does not mark the pictures no other refers to
    TimeGuessed,          // a picture's time is missing or not its own: the sampler guesses it
    DamagedPicture,       // a damaged picture may be one whose successor a skip relied on
    TimestampsOutOfOrder, // decoded pictures came out of time order
};

// What the read-ahead reads of a packet.
struct PacketTiming {
    std::int64_t time = 0; // its picture's timestamp, in stream units
    std::int64_t tick = 0; // the sampling tick `time` falls in, counted from the file's start
    bool timed = true;     // false: no timestamp the sampler can count from as it stands
    bool shown = true;     // false: the demuxer flags it discarded or corrupt
};

// Packets wait a little before they are decoded, so that the pictures after them in time are
// known when the decoder is told whether it may skip theirs. This holds those packets, the
// record of which pictures are replaced within their ticks, and whether skipping is on.
// `Packet` is whatever the reader decodes; the plan reads only the timing given beside it.
template <class Packet> class VideoReadAhead {
public:
    // Packets read before the one being decoded; the pictures they hold tell which of the
    // pictures decoded before them are replaced. Reordering spans a few packets.
    static constexpr std::size_t PACKETS_AHEAD = 8;

    explicit VideoReadAhead(bool codec_marks_unreferenced)
        : skipping_(codec_marks_unreferenced ? Skipping::On : Skipping::CodecUnmarked)
    {
    }

    Skipping skipping() const { return skipping_; }

    bool empty() const { return waiting_.empty(); }

    // Whether enough packets wait that the oldest should be decoded.
    bool full() const { return waiting_.size() > PACKETS_AHEAD; }

    // A packet read from the stream, to be decoded after those waiting.
    void add(Packet packet, const PacketTiming& timing)
    {
        if (!timing.timed)
            turn_off(Skipping::TimeGuessed);
        else if (skipping_ == Skipping::On && timing.shown)
            unshown_.note(timing.tick, timing.time);
        waiting_.push_back({std::move(packet), timing});
    }

    // The oldest packet waiting, and whether the decoder may skip its picture should nothing
    // refer to it: a picture nothing refers to and no tick shows need not be decoded at all (at
    // 10 frames a second from a 30 frame one, most B-frames). Only when not empty().
    std::pair<Packet, bool> take()
    {
        Waiting first = std::move(waiting_.front());
        waiting_.pop_front();
        const bool skippable = skipping_ == Skipping::On && first.timing.timed &&
                               unshown_.replaced(first.timing.tick, first.timing.time);
        return {std::move(first.packet), skippable};
    }

    // A picture failed to decode from damaged data.
    void damaged_picture() { turn_off(Skipping::DamagedPicture); }

    // A picture came out of the decoder with timestamp `time` (none when it has none);
    // `own_time` is false when FFmpeg's best guess at its time differs from it. Skipping gives
    // the same frames only while the sampler takes the pictures' own timestamps, in order; a
    // file where it does not is decoded whole from there.
    void decoded(std::optional<std::int64_t> time, bool own_time)
    {
        if (!time || !own_time)
            turn_off(Skipping::TimeGuessed);
        else if (last_time_ && *time <= *last_time_)
            turn_off(Skipping::TimestampsOutOfOrder);
        last_time_ = time;
    }

private:
    struct Waiting {
        Packet packet;
        PacketTiming timing;
    };

    void turn_off(Skipping reason)
    {
        if (skipping_ == Skipping::On)
            skipping_ = reason;
    }

    std::deque<Waiting> waiting_; // read, not yet decoded
    UnshownPictures unshown_;
    Skipping skipping_;
    std::optional<std::int64_t> last_time_;
};

} // namespace vantelle
