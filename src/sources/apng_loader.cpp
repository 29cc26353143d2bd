#include "sources/apng_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"
#include "imaging/image_ops.h"
#include "imaging/png_io.h"
#include "sources/source_file.h"
#include "sources/source_memory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vantelle {
namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t big_endian_32(const std::uint8_t* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

int big_endian_16(const std::uint8_t* bytes) { return (bytes[0] << 8) | bytes[1]; }

void append_big_endian_32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The CRC every PNG chunk ends with (the one zlib and ISO 3309 use), over type and data.
constexpr std::array<std::uint32_t, 256> CRC_TABLE = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t update_crc(std::uint32_t crc, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >> 8);
    return crc;
}

constexpr std::uint32_t chunk_type(const char (&name)[5])
{
    return (std::uint32_t(std::uint8_t(name[0])) << 24) |
           (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

constexpr std::uint32_t IHDR = chunk_type("IHDR"), PLTE = chunk_type("PLTE"),
                        TRNS = chunk_type("tRNS"), IDAT = chunk_type("IDAT"),
                        IEND = chunk_type("IEND"), ACTL = chunk_type("acTL"),
                        FCTL = chunk_type("fcTL"), FDAT = chunk_type("fdAT");

struct Chunk {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> data;
};

// What is left of a frame's area once it has been shown, and how it is drawn.
constexpr std::uint8_t DISPOSE_NONE = 0, DISPOSE_BACKGROUND = 1, DISPOSE_PREVIOUS = 2;
constexpr std::uint8_t BLEND_SOURCE = 0, BLEND_OVER = 1;

struct FrameControl {
    Box area;
    int duration_ms = 100;
    std::uint8_t dispose = DISPOSE_NONE;
    std::uint8_t blend = BLEND_SOURCE;
};

// A frame whose compressed rows are being gathered from its IDAT or fdAT chunks.
struct PendingFrame {
    FrameControl control;
    std::vector<std::span<const std::uint8_t>> data;
};

class ApngDecoder {
public:
    ApngDecoder(const std::filesystem::path& path, FrameSink& sink)
        : path_(path), name_(path_to_utf8(path.filename())), sink_(sink)
    {
    }

    void run()
    {
        bytes_ = read_source_file(path_, name_);
        if (bytes_.empty())
            throw Error("Not a PNG file (the file is empty): " + name_);
        if (!starts_as_png(bytes_))
            throw Error("Not a PNG file: " + name_);
        at_ = PNG_SIGNATURE.size();
        read_header(next_chunk());
        // The frames the file's chunks hold: what the progress of the load counts towards.
        const int expected = std::max(count_frame_controls(), 1);
        sink_.expect(expected);
        const MemoryNeed need =
            canvas_memory_need(canvas_size_, std::uint64_t(expected), GIF_HELD_BYTES_PER_PIXEL);
        check_frame_pixels(path_, "PNG", need);
        if (sink_.keeps_pictures())
            check_source_memory(sink_.budget(), path_, need);
        check_frame_memory(sink_.budget(), path_, canvas_size_, 0);
        canvas_ = Image(canvas_size_.width, canvas_size_.height);
        try {
            read_frames();
            // A plain PNG is one still frame; so is an APNG whose animation holds no frame,
            // where the picture every viewer shows is the default image.
            if (frames_done_ == 0) {
                if (default_image_.empty())
                    throw Error("The PNG file holds no picture data: " + name_);
                draw_frame(PendingFrame{{whole_canvas()}, default_image_});
            }
        } catch (...) {
            finish_after_failure(sink_);
            throw;
        }
        sink_.finish();
    }

private:
    // The chunk at at_, its CRC checked; at_ moves past it.
    Chunk next_chunk()
    {
        if (bytes_.size() - at_ < 8)
            throw Error("The PNG file is truncated: " + name_);
        const std::uint32_t length = big_endian_32(&bytes_[at_]);
        if (length > 0x7fffffffu)
            throw Error("The PNG file is damaged (a chunk's length is out of range): " + name_);
        if (bytes_.size() - at_ - 8 < std::size_t(length) + 4)
            throw Error("The PNG file is truncated: " + name_);
        const std::span<const std::uint8_t> typed(&bytes_[at_ + 4], std::size_t(length) + 4);
        const std::uint32_t stored = big_endian_32(&bytes_[at_ + 8 + length]);
        if ((update_crc(0xffffffffu, typed) ^ 0xffffffffu) != stored)
            throw Error("The PNG file is damaged (a chunk fails its checksum) at frame " +
                        std::to_string(frames_done() + 1) + ": " + name_);
        at_ += std::size_t(length) + 12;
        return {big_endian_32(typed.data()), typed.subspan(4)};
    }

    int frames_done() const { return frames_done_; }

    void read_header(const Chunk& chunk)
    {
        if (chunk.type != IHDR || chunk.data.size() != 13)
            throw Error("The PNG file is damaged (it does not begin with its header): " + name_);
        header_.assign(chunk.data.begin(), chunk.data.end());
        const std::uint32_t width = big_endian_32(chunk.data.data());
        const std::uint32_t height = big_endian_32(chunk.data.data() + 4);
        if (width == 0 || height == 0)
            throw Error("The PNG has an empty picture area: " + name_);
        if (width > std::uint32_t(MAX_SOURCE_SIDE) || height > std::uint32_t(MAX_SOURCE_SIDE))
            throw Error("The PNG is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, larger than the " + std::to_string(MAX_SOURCE_SIDE) + " x " +
                        std::to_string(MAX_SOURCE_SIDE) + " that can be loaded: " + name_);
        // The canvas is allocated once the memory for it has been checked.
        canvas_size_ = {static_cast<int>(width), static_cast<int>(height)};
    }

    // Frame control chunks up to the end or the first chunk that runs past it, read by their
    // lengths alone; the decode checks each chunk as it comes.
    int count_frame_controls() const
    {
        int count = 0;
        for (std::size_t at = at_; bytes_.size() - at >= 12;) {
            const std::uint32_t length = big_endian_32(&bytes_[at]);
            if (length > bytes_.size() - at - 12)
                break;
            if (big_endian_32(&bytes_[at + 4]) == FCTL)
                ++count;
            at += std::size_t(length) + 12;
        }
        return count;
    }

    void read_frames()
    {
        bool animated = false, seen_image_data = false;
        std::optional<PendingFrame> pending;
        // The frame whose control came before the first IDAT: the default image is its picture.
        bool pending_takes_image_data = false;
        // Ending after a complete chunk without IEND is accepted, as a GIF without its trailer.
        while (at_ < bytes_.size() && !stopped_) {
            const Chunk chunk = next_chunk();
            if (chunk.type == IEND)
                break;
            if (chunk.type == ACTL && !seen_image_data) {
                animated = true;
            } else if ((chunk.type == PLTE || chunk.type == TRNS) && !seen_image_data) {
                // Each frame's picture is decoded as a PNG of its own with these.
                colour_chunks_.push_back(chunk);
            } else if (chunk.type == IDAT) {
                seen_image_data = true;
                default_image_.push_back(chunk.data);
                if (pending && pending_takes_image_data)
                    pending->data.push_back(chunk.data);
            } else if (chunk.type == FCTL && animated) {
                if (pending)
                    draw_frame(*pending);
                pending = PendingFrame{read_control(chunk), {}};
                pending_takes_image_data = !seen_image_data;
                if (pending_takes_image_data && pending->control.area != whole_canvas())
                    throw Error("The PNG file is damaged (its first frame does not cover the "
                                "picture area): " +
                                name_);
            } else if (chunk.type == FDAT && animated) {
                if (!pending || chunk.data.size() < 4)
                    throw Error("The PNG file is damaged" + at_frame() + ": " + name_);
                pending->data.push_back(chunk.data.subspan(4)); // after its sequence number
            }
        }
        if (pending && !stopped_)
            draw_frame(*pending);
    }

    Box whole_canvas() const { return {0, 0, canvas_size_.width, canvas_size_.height}; }
    std::string at_frame() const { return " at frame " + std::to_string(frames_done() + 1); }

    FrameControl read_control(const Chunk& chunk) const
    {
        if (chunk.data.size() != 26)
            throw Error("The PNG file is damaged (a frame control has the wrong length)" +
                        at_frame() + ": " + name_);
        const std::uint8_t* b = chunk.data.data();
        const std::uint64_t width = big_endian_32(b + 4), height = big_endian_32(b + 8);
        const std::uint64_t left = big_endian_32(b + 12), top = big_endian_32(b + 16);
        if (width == 0 || height == 0 || left + width > std::uint64_t(canvas_size_.width) ||
            top + height > std::uint64_t(canvas_size_.height))
            throw Error("The PNG file is damaged (a frame lies outside the picture area)" +
                        at_frame() + ": " + name_);
        FrameControl control;
        control.area = {int(left), int(top), int(left + width), int(top + height)};
        // A delay is a fraction of a second; no denominator means hundredths. A frame of no
        // delay is shown for 100 ms, as a GIF's frame of no delay is.
        const int numerator = big_endian_16(b + 20);
        const int denominator = big_endian_16(b + 22) == 0 ? 100 : big_endian_16(b + 22);
        control.duration_ms = (numerator * 1000 + denominator / 2) / denominator;
        if (control.duration_ms == 0)
            control.duration_ms = 100;
        control.dispose = b[24];
        control.blend = b[25];
        if (control.dispose > DISPOSE_PREVIOUS || control.blend > BLEND_OVER)
            throw Error("The PNG file is damaged (a frame names an unknown way to draw it)" +
                        at_frame() + ": " + name_);
        return control;
    }

    // The frame's picture as a PNG of its own: the header with the frame's size, the colour
    // chunks, its data, so the PNG decoder reads it as any other picture.
    std::vector<std::uint8_t> frame_png(const PendingFrame& frame) const
    {
        std::vector<std::uint8_t> png(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end());
        const auto add_chunk = [&png](std::uint32_t type, std::span<const std::uint8_t> data) {
            append_big_endian_32(png, static_cast<std::uint32_t>(data.size()));
            const std::size_t typed_at = png.size();
            append_big_endian_32(png, type);
            png.insert(png.end(), data.begin(), data.end());
            const std::span<const std::uint8_t> typed(png.data() + typed_at, data.size() + 4);
            append_big_endian_32(png, update_crc(0xffffffffu, typed) ^ 0xffffffffu);
        };
        std::vector<std::uint8_t> header;
        append_big_endian_32(header, static_cast<std::uint32_t>(frame.control.area.width()));
        append_big_endian_32(header, static_cast<std::uint32_t>(frame.control.area.height()));
        header.insert(header.end(), header_.begin() + 8, header_.end());
        add_chunk(IHDR, header);
        for (const Chunk& chunk : colour_chunks_)
            add_chunk(chunk.type, chunk.data);
        for (const std::span<const std::uint8_t> data : frame.data)
            add_chunk(IDAT, data);
        add_chunk(IEND, {});
        return png;
    }

    Image decode_picture(const PendingFrame& frame) const
    {
        if (frame.data.empty())
            throw Error("The PNG file is damaged (a frame has no picture data)" + at_frame() +
                        ": " + name_);
        try {
            return decode_png(frame_png(frame));
        } catch (const Error& e) {
            throw Error("The PNG file is damaged" + at_frame() + " (" + e.what() + "): " + name_);
        }
    }

    void draw_frame(const PendingFrame& frame)
    {
        const Image picture = decode_picture(frame);
        const FrameControl& control = frame.control;
        const Box& area = control.area;
        // The first frame has no previous picture to go back to: the canvas starts transparent.
        const std::uint8_t dispose = frames_done() == 0 && control.dispose == DISPOSE_PREVIOUS
                                         ? DISPOSE_BACKGROUND
                                         : control.dispose;
        if (dispose == DISPOSE_PREVIOUS)
            saved_ = canvas_;
        if (control.blend == BLEND_OVER) {
            composite_over(canvas_, picture, area.left, area.top);
        } else {
            const std::size_t row_bytes = static_cast<std::size_t>(area.width()) * 4;
            for (int y = 0; y < area.height(); ++y)
                std::memcpy(canvas_.row(area.top + y) + std::size_t(area.left) * 4, picture.row(y),
                            row_bytes);
        }
        // Counted at RGBA, the most a kept picture takes: an APNG's frames have too many colours
        // for a palette more often than a GIF's.
        sink_.make_room(canvas_size_, canvas_.byte_size());
        ++frames_done_;
        stopped_ = sink_.add_picture(canvas_, control.duration_ms) == SinkReply::Stop;
        if (dispose == DISPOSE_BACKGROUND) {
            for (int y = area.top; y < area.bottom; ++y)
                std::memset(canvas_.row(y) + std::size_t(area.left) * 4, 0,
                            static_cast<std::size_t>(area.width()) * 4);
        } else if (dispose == DISPOSE_PREVIOUS) {
            std::swap(canvas_, saved_);
        }
    }

    const std::filesystem::path& path_;
    const std::string name_;
    FrameSink& sink_;
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::vector<std::uint8_t> header_;
    Size canvas_size_;
    Image canvas_;
    Image saved_;
    std::vector<Chunk> colour_chunks_;
    std::vector<std::span<const std::uint8_t>> default_image_;
    int frames_done_ = 0;
    bool stopped_ = false; // the sink wants no more frames
};

} // namespace

bool starts_as_png(std::span<const std::uint8_t> head)
{
    return head.size() >= PNG_SIGNATURE.size() &&
           std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), head.begin());
}

void decode_apng(const std::filesystem::path& path, FrameSink& sink)
{
    require_regular_source(path);
    check_source_memory(sink.budget(), path, whole_file_memory_need(path));
    ApngDecoder(path, sink).run();
}

} // namespace vantelle
