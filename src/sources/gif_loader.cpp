#include "sources/gif_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "base/serial_worker.h"
#include "frames/frame_memory.h"
#include "frames/indexed_picture.h"
#include "sources/gif_block_reader.h"
#include "sources/gif_compositor.h"
#include "sources/gif_lzw.h"
#include "sources/gif_regular_lzw.h"
#include "sources/source_file.h"
#include "sources/source_memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace vantelle {
namespace {

// What becomes of each frame the decoder completes: kept in `frames` with its picture turned
// into its held form, or, given a visitor, shown to it and kept as a record without a picture.
class GifFrameOutput {
public:
    GifFrameOutput(const std::filesystem::path& path, const std::string& name, FrameList& frames,
                   const TaskToken& task, const PictureVisitor* visit)
        : path_(path), name_(name), frames_(frames), task_(task), visit_(visit)
    {
    }

    // Whether the pictures are kept, so their memory must be found before the load.
    bool holds_pictures() const { return !visit_; }
    // Whether frame_complete is told when the canvas is opaque; held pictures find it out
    // themselves as they are compacted.
    bool reads_opacity() const { return visit_ != nullptr; }

    // The images the file's blocks hold: what the progress of the load counts towards.
    void expect(int images) { expected_ = images; }

    // Before the first frame: the screen every frame covers must fit beside the frames already
    // in the list.
    void start(Size screen)
    {
        screen_ = screen;
        check_frame_memory(path_, screen_, frames_.size());
    }

    // Takes the frame that `canvas` shows now, the `index`th of the file, shown for
    // `duration_ms`; every pixel of it is opaque when `canvas_known_opaque`, which the decoder
    // only finds out when reads_opacity(). The canvas may change as soon as this returns.
    void frame_complete(const Image& canvas, int duration_ms, int index, bool canvas_known_opaque)
    {
        if (visit_) {
            pass_frame(canvas, duration_ms, index, canvas_known_opaque);
            return;
        }
        collect_compacted();
        // Counted as held: one index a pixel, the form nearly every composed frame takes.
        const std::size_t next_bytes = static_cast<std::size_t>(
            static_cast<double>(screen_.width) * screen_.height * GIF_HELD_BYTES_PER_PIXEL);
        check_held_frame_memory(path_, screen_, frames_.size(), held_bytes_, next_bytes);
        pending_ = {duration_ms, index};
        try {
            compacting_ = start_compacting(canvas);
        } catch (const std::bad_alloc&) {
            throw Error("Not enough memory to hold frame " + std::to_string(index + 1) + " of " +
                        name_);
        }
    }

    // After the last frame: every frame is in the list and the visitor has seen it.
    void finish()
    {
        collect_compacted();
        passing_.finish();
    }

    // When the load fails: the frames before the failure are kept as they always were; what
    // stopped the load is what the caller hears of, not a failure to keep them.
    void keep_what_is_done() noexcept
    {
        try {
            collect_compacted();
        } catch (...) {
        }
    }

private:
    // Appends the frame without its picture and shows it to the visitor: the first frame here
    // and now, since a visitor commonly decides on it whether to go on at all; later ones as a
    // copy of the canvas on the worker, while the next image is decoded, or here when no copy
    // fits in memory.
    void pass_frame(const Image& canvas, int duration_ms, int index, bool opaque)
    {
        auto frame = std::make_shared<const SourceFrame>(
            SourceFrame{FrameImage(screen_, passed_picture(), opaque), duration_ms, index});
        frames_.push_back(frame);
        task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
        std::shared_ptr<Image> copy = index == 0 ? nullptr : canvas_copy(canvas);
        if (!copy) {
            passing_.finish(); // the frames before are seen first
            (*visit_)(*frame, canvas, expected_);
            return;
        }
        passing_.post([this, frame, copy] {
            (*visit_)(*frame, *copy, expected_);
            std::lock_guard lock(spare_mutex_);
            spare_canvases_.push_back(copy);
        });
    }

    // A copy of the canvas, in a picture the visitor is done with where there is one; null when
    // a new one would not fit in memory.
    std::shared_ptr<Image> canvas_copy(const Image& canvas)
    {
        if (std::shared_ptr<Image> copy = spare_canvas()) {
            std::memcpy(copy->data(), canvas.data(), canvas.byte_size());
            return copy;
        }
        try {
            // A few copies are under way at a time; each is a picture of the whole screen.
            check_frame_memory(path_, screen_, canvas_copies_ + 1);
        } catch (const Error&) {
            return nullptr;
        }
        ++canvas_copies_;
        return std::make_shared<Image>(canvas);
    }

    // A canvas copy the visitor is done with, or null.
    std::shared_ptr<Image> spare_canvas()
    {
        std::lock_guard lock(spare_mutex_);
        if (spare_canvases_.empty())
            return nullptr;
        std::shared_ptr<Image> copy = std::move(spare_canvases_.back());
        spare_canvases_.pop_back();
        return copy;
    }

    // Starts turning the canvas into its held form: on another thread for a large picture, at
    // once for a small one or when no thread can be had.
    std::future<FrameImage> start_compacting(const Image& canvas)
    {
        std::shared_ptr<const SourceFrame> previous = frames_.empty() ? nullptr : frames_.back();
        const auto compact = [this, previous](const Image& picture) {
            return compactor_.compact(picture, previous ? &previous->image : nullptr);
        };
        if (screen_.width * screen_.height >= PIXELS_WORTH_A_THREAD && snapshot_fits(canvas)) {
            // Held apart from the canvas, which the next image is drawn on meanwhile.
            snapshot_ = canvas;
            try {
                return std::async(std::launch::async, compact, std::cref(snapshot_));
            } catch (const std::system_error&) {
            }
        }
        std::promise<FrameImage> done;
        done.set_value(compact(canvas));
        return done.get_future();
    }

    // Whether the canvas's snapshot exists or fits in memory beside the frames held: a second
    // picture of the whole screen, which a huge screen cannot always spare.
    bool snapshot_fits(const Image& canvas) const
    {
        if (!snapshot_.empty())
            return true;
        try {
            check_held_frame_memory(path_, screen_, frames_.size(), held_bytes_,
                                    canvas.byte_size());
            return true;
        } catch (const Error&) {
            return false;
        }
    }

    // Appends the frame being compacted, if any, once it is ready.
    void collect_compacted()
    {
        if (!compacting_.valid())
            return;
        try {
            const FrameImage* previous = frames_.empty() ? nullptr : &frames_.back()->image;
            frames_.push_back(std::make_shared<const SourceFrame>(
                SourceFrame{compacting_.get(), pending_.duration_ms, pending_.index}));
            if (!previous || !frames_.back()->image.shares_picture_with(*previous))
                held_bytes_ += frames_.back()->image.held_bytes();
        } catch (const std::bad_alloc&) {
            throw Error("Not enough memory to hold frame " + std::to_string(pending_.index + 1) +
                        " of " + name_);
        }
        task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
    }

    const std::filesystem::path& path_;
    const std::string& name_;
    FrameList& frames_;
    const TaskToken& task_;
    const PictureVisitor* visit_;
    Size screen_;
    int expected_ = 0;
    // A composed frame is turned into its held form on another thread while the next image is
    // decoded; smaller pictures than this are not worth the thread.
    static constexpr int PIXELS_WORTH_A_THREAD = 256 * 256;
    FrameCompactor compactor_;
    Image snapshot_;
    std::future<FrameImage> compacting_;
    struct {
        int duration_ms = 0;
        int index = 0;
    } pending_;
    // Bytes the frames' own pictures take, each shared picture once.
    std::size_t held_bytes_ = 0;
    std::mutex spare_mutex_;
    std::vector<std::shared_ptr<Image>> spare_canvases_;
    std::size_t canvas_copies_ = 0;
    // Where the visitor sees the frames passed on. Last, so that its thread ends before the
    // members it reads go.
    SerialWorker passing_{3};
};

// Reads the file's blocks, decodes each image's LZW data, draws it onto the screen and hands on
// the frame each image completes.
class GifDecoder {
public:
    // Frames keep their pictures unless `visit` is given (see decode_gif_passing).
    GifDecoder(const std::filesystem::path& path, FrameList& frames, const TaskToken& task,
               const PictureVisitor* visit = nullptr)
        : path_(path), name_(path_to_utf8(path.filename())),
          reader_(read_source_file(path_, name_), name_), output_(path_, name_, frames, task, visit)
    {
    }

    void run()
    {
        const MemoryNeed need = gif_memory_need(reader_.bytes());
        output_.expect(static_cast<int>(std::min<std::uint64_t>(need.frames, INT_MAX)));
        check_frame_pixels(path_, "GIF", need);
        // Passed frames hold nothing, so only held ones need the memory checked.
        if (output_.holds_pictures())
            check_source_memory(path_, need);
        open();
        try {
            while (const std::optional<GifImageBlock> image = reader_.next_image())
                decode_image(*image);
        } catch (...) {
            output_.keep_what_is_done();
            throw;
        }
        output_.finish();
        if (images_ == 0)
            throw Error("No frames found.");
    }

private:
    void open()
    {
        const Size screen = reader_.read_screen();
        global_table_ = reader_.read_global_table();
        if (static_cast<long long>(screen.width) * screen.height > MAX_SOURCE_PIXELS)
            throw Error("The GIF is " + std::to_string(screen.width) + " x " +
                        std::to_string(screen.height) + " pixels, more than the " +
                        std::to_string(MAX_SOURCE_SIDE) + " x " + std::to_string(MAX_SOURCE_SIDE) +
                        " that can be loaded: " + name_);
        if (screen.width <= 0 || screen.height <= 0)
            throw Error("The GIF has an empty picture area (" + std::to_string(screen.width) +
                        " x " + std::to_string(screen.height) + " pixels): " + name_);
        output_.start(screen);
        compositor_.emplace(screen);
    }

    void decode_image(const GifImageBlock& image)
    {
        const std::optional<GifControl>& control = image.control;
        compositor_->begin_image(
            {image.left, image.top, image.left + image.width, image.top + image.height},
            gif_disposal(control ? control->disposal : 0));
        if (image.has_pixels())
            draw_image(image);
        output_.frame_complete(compositor_->canvas(), duration_ms(control), images_,
                               output_.reads_opacity() && compositor_->canvas_opaque());
        ++images_;
        compositor_->end_image();
    }

    // A missing delay, or one of zero, shows the frame for 100 ms, as browsers do; an image
    // without a control block lasts as long as the first image.
    int duration_ms(const std::optional<GifControl>& control)
    {
        const int delay_ms = control ? control->delay_cs * 10 : -1;
        if (images_ == 0)
            first_duration_ms_ = control ? delay_ms : 100;
        const int duration_ms = control ? delay_ms : first_duration_ms_;
        return duration_ms == 0 ? 100 : duration_ms;
    }

    void draw_image(const GifImageBlock& image)
    {
        const int code_size = image.min_code_size;
        compositor_->set_palette(image.local_table, global_table_, code_size,
                                 image.control ? image.control->transparent : -1);
        if (code_size > 11)
            throw Error("The GIF file is damaged at image " + std::to_string(images_ + 1) +
                        " (LZW code size " + std::to_string(code_size) +
                        " is out of range): " + name_);
        if (code_size > 8 || !draw_regular_image(image))
            draw_lzw_codes(image);
    }

    // Draws the image through the fast decoder when its data is regular; false, with nothing
    // drawn, when it is not (LzwDecoder then reads it) or the image is too large to decode apart
    // from the canvas.
    bool draw_regular_image(const GifImageBlock& image)
    {
        const std::size_t width = static_cast<std::size_t>(image.width);
        const std::size_t count = width * static_cast<std::size_t>(image.height);
        if (count > REGULAR_DECODE_MAX_PIXELS)
            return false;
        image_indices_.resize(count);
        if (!regular_lzw_.decode(reader_.bytes(), image.data_at, image.min_code_size,
                                 image_indices_.data(), count))
            return false;
        const std::uint8_t* row = image_indices_.data();
        for (const int y : gif_stored_row_order(image.height, image.interlaced)) {
            if (!compositor_->draw_row(image.top + y, image.left, image.width, row))
                throw_bad_colour();
            row += width;
        }
        return true;
    }

    // Draws what the data holds up to its end, its last pixel or a code past the table,
    // whichever comes first. Viewers show what arrived of an image cut short and leave the rest
    // undrawn; a code the table does not hold yet is read the same way at every code size.
    void draw_lzw_codes(const GifImageBlock& image)
    {
        row_.resize(static_cast<std::size_t>(image.width));
        LzwDecoder lzw(reader_.bytes(), image.data_at, image.min_code_size);
        for (const int y : gif_stored_row_order(image.height, image.interlaced)) {
            int filled = 0;
            const auto status = lzw.read(row_.data(), image.width, filled);
            if (!compositor_->draw_row(image.top + y, image.left, filled, row_.data()))
                throw_bad_colour();
            if (status == LzwDecoder::Status::bad_colour)
                throw_bad_colour();
            if (status != LzwDecoder::Status::more)
                return;
        }
    }

    [[noreturn]] void throw_bad_colour() const
    {
        throw Error("Image " + std::to_string(images_ + 1) +
                    " of the GIF uses a colour its colour table does not have: " + name_);
    }

    const std::filesystem::path& path_;
    const std::string name_;
    GifBlockReader reader_;
    std::span<const std::uint8_t> global_table_;
    // Made once the screen's size is known and found to fit.
    std::optional<GifCompositor> compositor_;
    // Images up to this size are decoded whole before they are drawn, by the fast decoder.
    static constexpr std::size_t REGULAR_DECODE_MAX_PIXELS = std::size_t(1) << 24;
    RegularLzwDecoder regular_lzw_;
    std::vector<std::uint8_t> image_indices_;
    std::vector<std::uint8_t> row_;
    int images_ = 0;
    int first_duration_ms_ = 100;
    GifFrameOutput output_;
};

} // namespace

void decode_gif(const std::filesystem::path& path, FrameList& frames, const TaskToken& task)
{
    require_regular_source(path);
    check_source_memory(path, whole_file_memory_need(path));
    GifDecoder(path, frames, task).run();
}

void decode_gif_passing(const std::filesystem::path& path, FrameList& frames,
                        const PictureVisitor& visit, const TaskToken& task)
{
    require_regular_source(path);
    check_source_memory(path, whole_file_memory_need(path));
    GifDecoder(path, frames, task, &visit).run();
}

} // namespace vantelle
