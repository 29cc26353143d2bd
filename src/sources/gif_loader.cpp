#include "sources/gif_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "base/serial_worker.h"
#include "imaging/image_ops.h"
#include "frames/frame_memory.h"
#include "sources/gif_lzw.h"
#include "sources/gif_regular_lzw.h"
#include "frames/indexed_picture.h"
#include "sources/source_file.h"
#include "sources/source_memory.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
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

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// giflib reads through this callback, so a file is opened with std::ifstream on its path
// (Unicode names on every system) and the decoder always knows how far it has read.
struct MemoryReader {
    std::vector<std::uint8_t> bytes;
    std::size_t offset = 0;
    bool at_end() const { return offset >= bytes.size(); }
};

int read_from_memory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0 || reader->at_end())
        return 0;
    const std::size_t count =
        std::min(static_cast<std::size_t>(length), reader->bytes.size() - reader->offset);
    std::memcpy(buffer, reader->bytes.data() + reader->offset, count);
    reader->offset += count;
    return static_cast<int>(count);
}

// Rows of an interlaced image arrive in four passes; a plain image is one pass of step 1.
struct Pass {
    int first_row;
    int step;
};
constexpr std::array<Pass, 4> INTERLACED_PASSES = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
constexpr std::array<Pass, 1> PLAIN_PASS = {{{0, 1}}};

class GifDecoder {
public:
    // Frames keep their pictures unless `visit` is given (see decode_gif_passing).
    GifDecoder(const std::filesystem::path& path, FrameList& frames, const TaskToken& task,
               const PictureVisitor* visit = nullptr)
        : path_(path), name_(path_to_utf8(path.filename())), frames_(frames), task_(task),
          visit_(visit)
    {
    }

    void run()
    {
        reader_.bytes = read_source_file(path_, name_);
        const MemoryNeed need = gif_memory_need(reader_.bytes);
        // The images the file's blocks hold: what the progress of the load counts towards.
        expected_ = static_cast<int>(std::min<std::uint64_t>(need.frames, INT_MAX));
        check_frame_pixels(path_, "GIF", need);
        // Passed frames hold nothing, so only held ones need the memory checked.
        if (!visit_)
            check_source_memory(path_, need);
        open();
        try {
            // Ending right after a complete image, without the trailer byte, is common enough
            // among encoders to be accepted as the end of the animation.
            while (!reader_.at_end()) {
                // A stray zero byte between blocks (a sub-block terminator too many, left by
                // some encoders) is skipped, as browsers skip it.
                if (reader_.bytes[reader_.offset] == 0) {
                    ++reader_.offset;
                    continue;
                }
                GifRecordType type = UNDEFINED_RECORD_TYPE;
                if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
                    fail();
                if (type == TERMINATE_RECORD_TYPE)
                    break;
                if (type == EXTENSION_RECORD_TYPE)
                    read_extension();
                else if (type == IMAGE_DESC_RECORD_TYPE)
                    decode_image();
            }
        } catch (...) {
            // The frames before the failure are kept as they always were; what stopped the
            // load is what the caller hears of.
            try {
                collect_compacted();
            } catch (...) {
            }
            throw;
        }
        collect_compacted();
        passing_.finish();
        if (images_ == 0)
            throw Error("No frames found.");
    }

private:
    [[noreturn]] void fail() const
    {
        const int code = gif_ ? gif_->Error : D_GIF_ERR_READ_FAILED;
        if (code == D_GIF_ERR_READ_FAILED && reader_.at_end())
            throw Error("The GIF file is truncated: " + name_);
        const char* reason = GifErrorString(code);
        throw Error("The GIF file is damaged" + at_image() + " (" +
                    (reason ? reason : "unknown error") + "): " + name_);
    }

    std::string at_image() const { return " at image " + std::to_string(images_ + 1); }

    void open()
    {
        if (reader_.bytes.empty())
            throw Error("Not a GIF file (the file is empty): " + name_);
        int code = 0;
        gif_.reset(DGifOpen(&reader_, read_from_memory, &code));
        if (!gif_) {
            if (code == D_GIF_ERR_NOT_GIF_FILE || code == D_GIF_ERR_READ_FAILED)
                throw Error("Not a GIF file: " + name_);
            throw Error("The GIF file is truncated: " + name_);
        }
        const int width = gif_->SWidth, height = gif_->SHeight;
        if (static_cast<long long>(width) * height > MAX_SOURCE_PIXELS)
            throw Error("The GIF is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, more than the " + std::to_string(MAX_SOURCE_SIDE) + " x " +
                        std::to_string(MAX_SOURCE_SIDE) + " that can be loaded: " + name_);
        if (width <= 0 || height <= 0)
            throw Error("The GIF has an empty picture area (" + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels): " + name_);
        screen_ = {width, height};
        check_frame_memory(path_, screen_, frames_.size());
        canvas_ = Image(width, height);
    }

    void read_extension()
    {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR)
            fail();
        // A control block longer than its four bytes (some encoders write five) is read for
        // those four, as browsers read it: its delay, transparency and disposal stand. A
        // shorter one lacks fields and is ignored.
        GraphicsControlBlock gcb{};
        constexpr int CONTROL_BYTES = 4;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= CONTROL_BYTES &&
            DGifExtensionToGCB(CONTROL_BYTES, block + 1, &gcb) == GIF_OK)
            pending_control_ = gcb;
        while (block) {
            if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR)
                fail();
        }
    }

    // The fields of an image descriptor, read from the bytes so that images giflib cannot
    // decode (no pixels, or codes wider than 8 bits) are still understood.
    struct ImageHeader {
        int left = 0, top = 0, width = 0, height = 0;
        bool interlaced = false;
        int local_colours = 0;
        std::size_t local_table_at = 0;
        std::size_t code_size_at = 0;
    };

    ImageHeader read_header(std::size_t at) const
    {
        const std::vector<std::uint8_t>& b = reader_.bytes;
        if (b.size() - at < 9)
            throw Error("The GIF file is truncated: " + name_);
        const auto word = [&](std::size_t i) { return b[at + i] | (b[at + i + 1] << 8); };
        ImageHeader h{word(0), word(2), word(4), word(6), (b[at + 8] & 0x40) != 0};
        h.local_colours = (b[at + 8] & 0x80) ? 2 << (b[at + 8] & 7) : 0;
        h.local_table_at = at + 9;
        h.code_size_at = h.local_table_at + 3 * static_cast<std::size_t>(h.local_colours);
        return h;
    }

    // Finds where the data sub-blocks starting at `at` end, so a damaged image can be skipped
    // and a truncated one is refused before any of it is drawn.
    std::size_t end_of_sub_blocks(std::size_t at) const
    {
        if (const auto end = sub_blocks_end(at))
            return *end;
        throw Error("The GIF file is truncated: " + name_);
    }

    std::optional<std::size_t> sub_blocks_end(std::size_t at) const
    {
        const std::vector<std::uint8_t>& bytes = reader_.bytes;
        while (at < bytes.size()) {
            const std::size_t length = bytes[at++];
            if (length == 0)
                return at;
            at += length;
        }
        return std::nullopt;
    }

    // Encoders disagree on what follows a descriptor without pixels: the colour table and data,
    // the table alone, or nothing even when the flags announce a table. The first reading that
    // lands on the start of a record wins.
    std::size_t skip_empty_image(const ImageHeader& header, std::size_t descriptor_at) const
    {
        const std::vector<std::uint8_t>& b = reader_.bytes;
        const auto record_starts_at = [&](std::size_t at) {
            return at == b.size() ||
                   (at < b.size() && (b[at] == 0x21 || b[at] == 0x2c || b[at] == 0x3b));
        };
        if (header.code_size_at < b.size() && b[header.code_size_at] <= 12) {
            const auto end = sub_blocks_end(header.code_size_at + 1);
            if (end && record_starts_at(*end))
                return *end;
        }
        for (const std::size_t at : {header.code_size_at, descriptor_at + 9})
            if (record_starts_at(at))
                return at;
        throw Error("The GIF file is damaged" + at_image() + ": " + name_);
    }

    void decode_image()
    {
        const std::size_t descriptor_at = reader_.offset;
        const ImageHeader header = read_header(descriptor_at);
        const std::optional<GraphicsControlBlock> control = pending_control_;
        pending_control_.reset();

        const Box area =
            clip({header.left, header.top, header.left + header.width, header.top + header.height});
        const int disposal = control ? control->DisposalMode : DISPOSAL_UNSPECIFIED;
        if (disposal == DISPOSE_PREVIOUS)
            save_area(area);
        reader_.offset = draw_image(header, control, descriptor_at);

        emit_frame(control);
        if (disposal == DISPOSE_BACKGROUND)
            clear_area(area);
        else if (disposal == DISPOSE_PREVIOUS)
            restore_area(area);
    }

    Box clip(Box r) const
    {
        return {std::min(r.left, screen_.width), std::min(r.top, screen_.height),
                std::min(r.right, screen_.width), std::min(r.bottom, screen_.height)};
    }

    // Draws the image onto the canvas; returns where its data ends in the file.
    std::size_t draw_image(const ImageHeader& header,
                           const std::optional<GraphicsControlBlock>& control,
                           std::size_t descriptor_at)
    {
        if (header.width == 0 || header.height == 0)
            return skip_empty_image(header, descriptor_at);
        const std::vector<std::uint8_t>& bytes = reader_.bytes;
        if (header.code_size_at >= bytes.size())
            throw Error("The GIF file is truncated: " + name_);
        const int code_size = bytes[header.code_size_at];
        const std::size_t data_end = end_of_sub_blocks(header.code_size_at + 1);
        set_palette(header, control, code_size);
        row_.resize(static_cast<std::size_t>(header.width));
        if (code_size > 11)
            throw Error("The GIF file is damaged" + at_image() + " (LZW code size " +
                        std::to_string(code_size) + " is out of range): " + name_);
        if (code_size > 8 || !draw_regular_image(header))
            draw_lzw_codes(header, code_size);
        return data_end;
    }

    // Image rows in the order the data stores them.
    static std::vector<int> stored_row_order(const ImageHeader& header)
    {
        const auto passes = header.interlaced ? std::span<const Pass>(INTERLACED_PASSES)
                                              : std::span<const Pass>(PLAIN_PASS);
        std::vector<int> rows;
        rows.reserve(static_cast<std::size_t>(header.height));
        for (const Pass& pass : passes)
            for (int y = pass.first_row; y < header.height; y += pass.step)
                rows.push_back(y);
        return rows;
    }

    // Draws the image through the fast decoder when its data is regular; false, with nothing
    // drawn, when it is not (giflib then reads it) or the image is too large to decode apart
    // from the canvas.
    bool draw_regular_image(const ImageHeader& header)
    {
        const std::size_t width = static_cast<std::size_t>(header.width);
        const std::size_t count = width * static_cast<std::size_t>(header.height);
        if (count > REGULAR_DECODE_MAX_PIXELS)
            return false;
        image_indices_.resize(count);
        const std::vector<std::uint8_t>& bytes = reader_.bytes;
        if (!regular_lzw_.decode(bytes, header.code_size_at + 1, bytes[header.code_size_at],
                                 image_indices_.data(), count))
            return false;
        const std::uint8_t* row = image_indices_.data();
        for (const int y : stored_row_order(header)) {
            draw_row(header.top + y, header.left, header.width, row);
            row += width;
        }
        return true;
    }

    // Draws what the data holds up to its end, its last pixel or a code past the table,
    // whichever comes first. Viewers show what arrived of an image cut short and leave the rest
    // undrawn; a code the table does not hold yet is read the same way at every code size.
    void draw_lzw_codes(const ImageHeader& header, int code_size)
    {
        LzwDecoder lzw(reader_.bytes, header.code_size_at + 1, code_size);
        for (const int y : stored_row_order(header)) {
            int filled = 0;
            const auto status = lzw.read(row_.data(), header.width, filled);
            draw_row(header.top + y, header.left, filled);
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

    void set_palette(const ImageHeader& header, const std::optional<GraphicsControlBlock>& control,
                     int code_size)
    {
        const std::uint8_t* local = reader_.bytes.data() + header.local_table_at;
        const ColorMapObject* global = gif_->SColorMap;
        const bool has_global = global && global->Colors && global->ColorCount > 0;
        if (header.local_colours > 0)
            colour_count_ = header.local_colours;
        else if (has_global)
            colour_count_ = std::min(global->ColorCount, 256);
        else
            colour_count_ = std::min(1 << std::clamp(code_size, 1, 8), 256);
        for (int i = 0; i < colour_count_; ++i) {
            std::uint8_t rgba[4] = {0, 0, 0, 255};
            if (header.local_colours > 0) {
                std::memcpy(rgba, local + 3 * i, 3);
            } else if (has_global) {
                const GifColorType& c = global->Colors[i];
                rgba[0] = c.Red, rgba[1] = c.Green, rgba[2] = c.Blue;
            } else {
                // Without any colour table the format leaves the colours to the decoder: a grey
                // ramp from black to white over the indices the image's code size can write
                // keeps light and dark apart, whatever the encoder meant.
                const auto grey = static_cast<std::uint8_t>(i * 255 / (colour_count_ - 1));
                rgba[0] = rgba[1] = rgba[2] = grey;
            }
            std::memcpy(&palette_[static_cast<std::size_t>(i)], rgba, 4);
        }
        // A cleared flag makes nothing transparent. The index may lie past the table (some
        // optimisers use the table's size for it): pixels of that index are still transparent,
        // as browsers show them, rather than colours the table does not have.
        transparent_ = -1;
        if (control && control->TransparentColor >= 0)
            transparent_ = control->TransparentColor;
    }

    // Draws `count` indices from `source` (the row just decoded when null).
    void draw_row(int y, int left, int count, const std::uint8_t* source = nullptr)
    {
        if (y >= screen_.height || left >= screen_.width)
            return;
        const int visible = std::min(count, screen_.width - left);
        if (!source)
            source = row_.data();
        std::uint8_t* target = canvas_.row(y) + static_cast<std::size_t>(left) * 4;
        for (int x = 0; x < visible; ++x) {
            const int index = source[x];
            if (index == transparent_)
                continue;
            if (index >= colour_count_)
                throw_bad_colour();
            std::memcpy(target + static_cast<std::size_t>(x) * 4,
                        &palette_[static_cast<std::size_t>(index)], 4);
        }
    }

    void emit_frame(const std::optional<GraphicsControlBlock>& control)
    {
        const int delay_ms = control ? control->DelayTime * 10 : -1;
        if (images_ == 0)
            first_duration_ms_ = control ? delay_ms : 100;
        int duration_ms = control ? delay_ms : first_duration_ms_;
        if (duration_ms == 0)
            duration_ms = 100;
        if (visit_) {
            pass_frame(duration_ms);
            ++images_;
            return;
        }

        collect_compacted();
        // Counted as held: one index a pixel, the form nearly every composed frame takes.
        const std::size_t next_bytes = static_cast<std::size_t>(
            static_cast<double>(screen_.width) * screen_.height * GIF_HELD_BYTES_PER_PIXEL);
        check_held_frame_memory(path_, screen_, frames_.size(), held_bytes_, next_bytes);
        pending_ = {duration_ms, images_};
        try {
            compacting_ = start_compacting();
        } catch (const std::bad_alloc&) {
            throw Error("Not enough memory to hold frame " + std::to_string(images_ + 1) + " of " +
                        name_);
        }
        ++images_;
    }

    // Appends the composed frame without its picture and shows it to the visitor: the first
    // frame here and now, since a visitor commonly decides on it whether to go on at all; later
    // ones as a copy of the canvas on the worker, while the next image is decoded, or here when
    // no copy fits in memory.
    void pass_frame(int duration_ms)
    {
        // Drawing only ever adds opaque pixels, so a canvas once opaque stays so until an area
        // is cleared or restored.
        if (!canvas_opaque_)
            canvas_opaque_ = every_alpha_opaque(canvas_);
        auto frame = std::make_shared<const SourceFrame>(SourceFrame{
            FrameImage(screen_, passed_picture(), canvas_opaque_), duration_ms, images_});
        frames_.push_back(frame);
        task_.step(TaskStepKind::FramesDecoded, static_cast<int>(frames_.size()), expected_);
        std::shared_ptr<Image> copy = images_ == 0 ? nullptr : canvas_copy();
        if (!copy) {
            passing_.finish(); // the frames before are seen first
            (*visit_)(*frame, canvas_, expected_);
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
    std::shared_ptr<Image> canvas_copy()
    {
        if (std::shared_ptr<Image> copy = spare_canvas()) {
            std::memcpy(copy->data(), canvas_.data(), canvas_.byte_size());
            return copy;
        }
        try {
            // A few copies are under way at a time; each is a picture of the whole screen.
            check_frame_memory(path_, screen_, canvas_copies_ + 1);
        } catch (const Error&) {
            return nullptr;
        }
        ++canvas_copies_;
        return std::make_shared<Image>(canvas_);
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
    std::future<FrameImage> start_compacting()
    {
        std::shared_ptr<const SourceFrame> previous = frames_.empty() ? nullptr : frames_.back();
        const auto compact = [this, previous](const Image& canvas) {
            return compactor_.compact(canvas, previous ? &previous->image : nullptr);
        };
        if (screen_.width * screen_.height >= PIXELS_WORTH_A_THREAD && snapshot_fits()) {
            // Held apart from the canvas, which the next image is drawn on meanwhile.
            snapshot_ = canvas_;
            try {
                return std::async(std::launch::async, compact, std::cref(snapshot_));
            } catch (const std::system_error&) {
            }
        }
        std::promise<FrameImage> done;
        done.set_value(compact(canvas_));
        return done.get_future();
    }

    // Whether the canvas's snapshot exists or fits in memory beside the frames held: a second
    // picture of the whole screen, which a huge screen cannot always spare.
    bool snapshot_fits() const
    {
        if (!snapshot_.empty())
            return true;
        try {
            check_held_frame_memory(path_, screen_, frames_.size(), held_bytes_,
                                    canvas_.byte_size());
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

    void save_area(const Box& r)
    {
        saved_.clear();
        for (int y = r.top; y < r.bottom && r.width() > 0; ++y) {
            const std::uint8_t* row = canvas_.row(y) + static_cast<std::size_t>(r.left) * 4;
            saved_.insert(saved_.end(), row, row + static_cast<std::size_t>(r.width()) * 4);
        }
    }

    void restore_area(const Box& r)
    {
        if (r.width() > 0 && r.height() > 0)
            canvas_opaque_ = false;
        const std::size_t row_bytes = static_cast<std::size_t>(std::max(r.width(), 0)) * 4;
        for (int y = r.top; y < r.bottom && r.width() > 0; ++y)
            std::memcpy(canvas_.row(y) + static_cast<std::size_t>(r.left) * 4,
                        saved_.data() + static_cast<std::size_t>(y - r.top) * row_bytes, row_bytes);
    }

    void clear_area(const Box& r)
    {
        if (r.width() > 0 && r.height() > 0)
            canvas_opaque_ = false;
        for (int y = r.top; y < r.bottom && r.width() > 0; ++y)
            std::memset(canvas_.row(y) + static_cast<std::size_t>(r.left) * 4, 0,
                        static_cast<std::size_t>(r.width()) * 4);
    }

    const std::filesystem::path& path_;
    const std::string name_;
    FrameList& frames_;
    MemoryReader reader_;
    GifHandle gif_;
    Size screen_;
    Image canvas_;
    // A composed frame is turned into its held form on another thread while the next image is
    // decoded; smaller pictures than this are not worth the thread.
    static constexpr int PIXELS_WORTH_A_THREAD = 256 * 256;
    FrameCompactor compactor_;
    // Images up to this size are decoded whole before they are drawn, by the fast decoder.
    static constexpr std::size_t REGULAR_DECODE_MAX_PIXELS = std::size_t(1) << 24;
    RegularLzwDecoder regular_lzw_;
    std::vector<std::uint8_t> image_indices_;
    Image snapshot_;
    std::future<FrameImage> compacting_;
    struct {
        int duration_ms = 0;
        int index = 0;
    } pending_;
    std::vector<std::uint8_t> saved_;
    std::vector<GifPixelType> row_;
    std::array<std::uint32_t, 256> palette_{};
    int colour_count_ = 0;
    int transparent_ = -1;
    std::optional<GraphicsControlBlock> pending_control_;
    int images_ = 0;
    // Bytes the frames' own pictures take, each shared picture once.
    std::size_t held_bytes_ = 0;
    int first_duration_ms_ = 100;
    const TaskToken& task_;
    const PictureVisitor* visit_;
    int expected_ = 0; // images the file's blocks hold
    bool canvas_opaque_ = false;
    std::mutex spare_mutex_;
    std::vector<std::shared_ptr<Image>> spare_canvases_;
    std::size_t canvas_copies_ = 0;
    // Where the visitor sees the frames passed on. Last, so that its thread ends before the
    // members it reads go.
    SerialWorker passing_{3};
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
