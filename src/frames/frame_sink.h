#pragma once

#include "frames/frame_image.h"
#include "frames/frame_memory.h"
#include "imaging/image.h"

#include <cstddef>
#include <memory>

namespace vantelle {

class RgbaCache;

// What a sink tells the decoder after each frame.
enum class SinkReply {
    More, // go on
    Stop, // the sink cannot serve this source: end the decode now, without an error
};

// Where a decoder puts the frames it makes, one after another. The decoder reads the file and
// composes or converts each picture; the sink decides what becomes of it: KeepingSink holds the
// frames for the window, PassingSink shows each picture to an export that makes its cells from
// it and then lets it go. The sink also counts the frames, tells the task of each, and gives
// them their place in the sequence.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    // Whether the frames are kept. A decoder with a compact form of its own (a video's planes)
    // hands kept frames in that form; a passing sink only reads them once.
    virtual bool keeps_pictures() const = 0;
    // What the source's frames may take, for the checks a decoder makes before it decodes.
    virtual const FrameBudget& budget() const = 0;
    // Where the RGBA pictures made from a decoder's own compact forms are kept for reading again,
    // or null.
    virtual std::shared_ptr<RgbaCache> cache() const = 0;

    // The source says it holds `count` frames (0: it cannot tell); progress counts towards it.
    void expect(int count) { expected_ = count; }
    int expected() const { return expected_; }

    // Throws Error naming the frame when a kept picture of `size` taking `bytes` more would not
    // fit the budget. Decoders ask before they make a compact form of their own; a sink that
    // keeps nothing has nothing to check.
    virtual void make_room(Size size, std::size_t bytes) = 0;

    // The next frame, shown for `duration_ms`, as the decoder composed it. The picture stays the
    // decoder's: the sink has what it needs of it once this returns. `known_opaque` spares a
    // look at every alpha where the decoder knows.
    virtual SinkReply add_picture(const Image& picture, int duration_ms,
                                  bool known_opaque = false) = 0;
    // The next frame in a form the decoder made of its own (see keeps_pictures).
    virtual SinkReply add_frame(FrameImage image, int duration_ms) = 0;
    // The next frame shows the last one's picture again, for `duration_ms`.
    virtual SinkReply add_repeat(int duration_ms) = 0;

    // Waits for the work still under way: then every frame added is in place. Rethrows what
    // stopped that work. Decoders call it once they are done, however they end.
    virtual void finish() = 0;

    // Whether the sink gave up on the source (a reply was, or the next would be, Stop).
    virtual bool refused() const = 0;

private:
    int expected_ = 0;
};

// After a decode failed: lets the sink finish what is under way, so that the frames before the
// failure stay. What stopped the decode is what the caller hears of, not a second failure here.
inline void finish_after_failure(FrameSink& sink) noexcept
{
    try {
        sink.finish();
    } catch (...) {
    }
}

} // namespace vantelle
