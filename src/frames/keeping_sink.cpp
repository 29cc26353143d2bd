/*
 * Keeps each decoded frame in the shared list in compact form, counting each distinct picture's
 * bytes once against the budget. A picture of at least 65,536 pixels is copied into snapshot_ and
 * compacted on a std::async thread while the decoder goes on. Every later add call, and finish,
 * first collects that result, so frames stay in order. Other pictures are compacted on the
 * caller's thread, and running out of memory becomes an Error naming the frame and the source.
 */
#include "frames/keeping_sink.h"

#include "base/error.h"
#include "base/path_text.h"
#include "frames/rgba_cache.h"

#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>

namespace vantelle {
namespace {

// Pictures smaller than this are compacted at once: not worth a thread.
constexpr int PIXELS_WORTH_A_THREAD = 256 * 256;

} // namespace

KeepingSink::KeepingSink(const std::filesystem::path& path, FrameList& frames,
                         const TaskToken& task, FrameBudget budget,
                         std::shared_ptr<RgbaCache> cache)
    : path_(path), name_(path_to_utf8(path.filename())), frames_(frames), task_(task),
      budget_(budget), cache_(std::move(cache)), compactor_(cache_)
{
}

KeepingSink::~KeepingSink()
{
    if (compacting_.valid())
        compacting_.wait(); // it reads the snapshot and the compactor
}

void KeepingSink::make_room(Size size, std::size_t bytes)
{
    check_held_frame_memory(budget_, path_, size, frames_.size(), held_bytes_, bytes);
}

SinkReply KeepingSink::add_picture(const Image& picture, int duration_ms, bool /*known_opaque*/)
{
    // Collects a pending picture first: it must be appended before this one, `previous` must then
    // point at it, and snapshot_ may not be overwritten while the task still reads it.
    finish();
    const FrameImage* previous = frames_.empty() ? nullptr : &frames_.back()->image;
    FrameImage image;
    try {
        // E.g. 320×240 is 76,800 pixels and goes to a thread; 200×200 is 40,000 and is compacted
        // here.
        if (picture.width() * picture.height() >= PIXELS_WORTH_A_THREAD && snapshot_fits(picture)) {
            snapshot_ = picture;
            try {
                compacting_ = std::async(std::launch::async, [this, previous] {
                    return compactor_.compact(snapshot_, previous);
                });
                compacting_duration_ms_ = duration_ms;
                // Returns before the frame is appended, so count_ and held_bytes_ leave it out
                // until finish.
                return SinkReply::More;
            } catch (const std::system_error&) {
                // No thread to be had: compacted here instead.
            }
        }
        image = compactor_.compact(picture, previous);
    } catch (const std::bad_alloc&) {
        // Never returns, so an empty image is never appended.
        out_of_memory();
    }
    append(std::move(image), duration_ms);
    return SinkReply::More;
}

SinkReply KeepingSink::add_frame(FrameImage image, int duration_ms)
{
    finish();
    append(std::move(image), duration_ms);
    return SinkReply::More;
}

SinkReply KeepingSink::add_repeat(int duration_ms)
{
    finish();
    // Relies on a frame already being held; the copy shares its picture, so append counts no new
    // bytes.
    append(frames_.back()->image, duration_ms);
    return SinkReply::More;
}

void KeepingSink::finish()
{
    if (!compacting_.valid())
        return;
    FrameImage image;
    try {
        // get rethrows what the task threw, and only bad_alloc becomes an Error; it also leaves
        // the future invalid, so a second finish returns at once.
        image = compacting_.get();
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    append(std::move(image), compacting_duration_ms_);
}

void KeepingSink::append(FrameImage image, int duration_ms)
{
    const FrameImage* previous = frames_.empty() ? nullptr : &frames_.back()->image;
    // E.g. with frames A, A again, then B, held_bytes_ grows by A's bytes and then by B's only.
    const bool repeat = previous && image.shares_picture_with(*previous);
    try {
        frames_.push_back(std::make_shared<const SourceFrame>(
            SourceFrame{std::move(image), duration_ms, count_}));
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    if (!repeat)
        held_bytes_ += frames_.back()->image.held_bytes();
    ++count_;
    task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected());
}

// Whether a second picture of the whole canvas fits beside the frames held, which a huge canvas
// cannot always spare.
bool KeepingSink::snapshot_fits(const Image& picture) const
{
    // A snapshot of this size is already held, so taking another asks for no extra room.
    if (snapshot_.size() == picture.size())
        return true;
    try {
        check_held_frame_memory(budget_, path_, picture.size(), frames_.size(), held_bytes_,
                                picture.byte_size());
        return true;
    } catch (const Error&) {
        return false;
    }
}

void KeepingSink::out_of_memory() const
{
    throw Error("Not enough memory to hold frame " + std::to_string(count_ + 1) + " of " + name_);
}

} // namespace vantelle
