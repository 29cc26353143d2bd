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

// Reads the file's blocks, decodes each image's LZW data, draws it onto the screen and hands on
// the frame each image completes to the sink.
class GifDecoder {
public:
    GifDecoder(const std::filesystem::path& path, FrameSink& sink)
        : path_(path), name_(path_to_utf8(path.filename())),
          reader_(read_source_file(path_, name_), name_), sink_(sink)
    {
    }

    void run()
    {
        const MemoryNeed need = gif_memory_need(reader_.bytes());
        // The images the file's blocks hold: what the progress of the load counts towards.
        sink_.expect(static_cast<int>(std::min<std::uint64_t>(need.frames, INT_MAX)));
        check_frame_pixels(path_, "GIF", need);
        // Passed frames hold nothing, so only kept ones need the memory checked.
        if (sink_.keeps_pictures())
            check_source_memory(sink_.budget(), path_, need);
        open();
        try {
            while (const std::optional<GifImageBlock> image = reader_.next_image())
                if (decode_image(*image) == SinkReply::Stop)
                    break;
        } catch (...) {
            finish_after_failure(sink_);
            throw;
        }
        sink_.finish();
        if (images_ == 0 && !sink_.refused())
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
        // The screen every frame covers must fit beside the frames already decoded.
        check_frame_memory(sink_.budget(), path_, screen, 0);
        compositor_.emplace(screen);
    }

    SinkReply decode_image(const GifImageBlock& image)
    {
        const std::optional<GifControl>& control = image.control;
        compositor_->begin_image(
            {image.left, image.top, image.left + image.width, image.top + image.height},
            gif_disposal(control ? control->disposal : 0));
        if (image.has_pixels())
            draw_image(image);
        const Image& canvas = compositor_->canvas();
        // Counted as kept: one index a pixel, the form nearly every composed frame takes.
        sink_.make_room(canvas.size(),
                        static_cast<std::size_t>(static_cast<double>(canvas.width()) *
                                                 canvas.height() * GIF_HELD_BYTES_PER_PIXEL));
        // Kept pictures find out whether they are opaque as they are compacted.
        const bool known_opaque = !sink_.keeps_pictures() && compositor_->canvas_opaque();
        const SinkReply reply = sink_.add_picture(canvas, duration_ms(control), known_opaque);
        ++images_;
        compositor_->end_image();
        return reply;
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
    FrameSink& sink_;
};

} // namespace

void decode_gif(const std::filesystem::path& path, FrameSink& sink)
{
    require_regular_source(path);
    check_source_memory(sink.budget(), path, whole_file_memory_need(path));
    GifDecoder(path, sink).run();
}

} // namespace vantelle
