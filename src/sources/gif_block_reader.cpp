#include "sources/gif_block_reader.h"

#include "base/error.h"

#include <cassert>
#include <utility>

namespace vantelle {
namespace {

constexpr std::uint8_t EXTENSION_INTRODUCER = 0x21;
constexpr std::uint8_t IMAGE_SEPARATOR = 0x2c;
constexpr std::uint8_t TRAILER = 0x3b;
constexpr std::uint8_t GRAPHIC_CONTROL_LABEL = 0xf9;
constexpr std::size_t SCREEN_DESCRIPTOR_END = 13; // signature, version and descriptor
constexpr std::size_t IMAGE_DESCRIPTOR_BYTES = 9; // after the separator
constexpr std::size_t CONTROL_BYTES = 4;          // flags, delay and transparent index
constexpr std::uint8_t COLOUR_TABLE_FLAG = 0x80;

std::size_t colour_count(std::uint8_t flags)
{
    return (flags & COLOUR_TABLE_FLAG) ? std::size_t{2} << (flags & 7) : 0;
}

} // namespace

GifBlockReader::GifBlockReader(std::vector<std::uint8_t> file, std::string name)
    : owned_(std::move(file)), file_(owned_), name_(std::move(name))
{
}

GifBlockReader::GifBlockReader(std::span<const std::uint8_t> file) : file_(file) {}

Size GifBlockReader::read_screen()
{
    if (file_.empty())
        throw Error("Not a GIF file (the file is empty): " + name_);
    // Only the signature is checked, not the version after it, as giflib and browsers do.
    constexpr std::size_t SIGNATURE_AND_VERSION = 6;
    if (file_.size() < SIGNATURE_AND_VERSION || file_[0] != 'G' || file_[1] != 'I' ||
        file_[2] != 'F')
        throw Error("Not a GIF file: " + name_);
    if (file_.size() < SCREEN_DESCRIPTOR_END)
        truncated();
    at_ = SCREEN_DESCRIPTOR_END;
    return {file_[6] | (file_[7] << 8), file_[8] | (file_[9] << 8)};
}

std::span<const std::uint8_t> GifBlockReader::read_global_table()
{
    assert(at_ == SCREEN_DESCRIPTOR_END);
    const std::size_t bytes = 3 * colour_count(file_[10]);
    if (file_.size() - at_ < bytes)
        truncated();
    at_ += bytes;
    return file_.subspan(SCREEN_DESCRIPTOR_END, bytes);
}

std::optional<GifImageBlock> GifBlockReader::next_image()
{
    while (at_ < file_.size()) {
        const std::uint8_t record = file_[at_++];
        if (record == 0)
            continue; // a stray zero between blocks
        if (record == EXTENSION_INTRODUCER)
            read_extension();
        else if (record == IMAGE_SEPARATOR)
            return read_image();
        else if (record == TRAILER)
            break;
        else
            damaged(images_begun_ + 1, "Wrong record type detected");
    }
    // Whatever follows the trailer is not part of the animation.
    at_ = file_.size();
    return std::nullopt;
}

void GifBlockReader::read_extension()
{
    if (at_ >= file_.size())
        truncated();
    const std::uint8_t label = file_[at_++];
    const std::size_t first_block = at_;
    const std::optional<std::size_t> end = sub_blocks_end(at_);
    if (!end)
        truncated();
    at_ = *end;
    // A control block longer than its four bytes (some encoders write five) is read for those
    // four, as browsers read it: its delay, transparency and disposal stand. A shorter one lacks
    // fields and is ignored, leaving any control block before it in force.
    if (label != GRAPHIC_CONTROL_LABEL || file_[first_block] < CONTROL_BYTES)
        return;
    const std::uint8_t* block = file_.data() + first_block + 1;
    GifControl control;
    control.disposal = (block[0] >> 2) & 7;
    control.delay_cs = block[1] | (block[2] << 8);
    control.transparent = (block[0] & 1) ? block[3] : -1;
    control_ = control;
}

GifImageBlock GifBlockReader::read_image()
{
    const std::size_t descriptor_at = at_;
    if (file_.size() - at_ < IMAGE_DESCRIPTOR_BYTES)
        truncated();
    ++images_begun_;
    const auto word = [&](std::size_t i) {
        return file_[descriptor_at + i] | (file_[descriptor_at + i + 1] << 8);
    };
    const std::uint8_t flags = file_[descriptor_at + 8];
    GifImageBlock image;
    image.left = word(0);
    image.top = word(2);
    image.width = word(4);
    image.height = word(6);
    image.interlaced = (flags & 0x40) != 0;
    image.control = std::exchange(control_, std::nullopt);
    const std::size_t table_at = descriptor_at + IMAGE_DESCRIPTOR_BYTES;
    const std::size_t table_bytes = 3 * colour_count(flags);
    const std::size_t code_size_at = table_at + table_bytes;
    if (!image.has_pixels()) {
        at_ = image.data_at = image.data_end = skip_empty_image(code_size_at, descriptor_at);
        return image;
    }
    if (code_size_at >= file_.size())
        truncated();
    image.local_table = file_.subspan(table_at, table_bytes);
    image.min_code_size = file_[code_size_at];
    image.data_at = code_size_at + 1;
    // Found before any of the image is drawn, so a truncated image is refused whole.
    const std::optional<std::size_t> end = sub_blocks_end(image.data_at);
    if (!end)
        truncated();
    at_ = image.data_end = *end;
    return image;
}

// Encoders disagree on what follows a descriptor without pixels: the colour table and data, the
// table alone, or nothing even when the flags announce a table. The first reading that lands on
// the start of a record wins.
std::size_t GifBlockReader::skip_empty_image(std::size_t code_size_at,
                                             std::size_t descriptor_at) const
{
    constexpr std::uint8_t MAX_CODE_SIZE_BYTE = 12;
    if (code_size_at < file_.size() && file_[code_size_at] <= MAX_CODE_SIZE_BYTE) {
        const std::optional<std::size_t> end = sub_blocks_end(code_size_at + 1);
        if (end && record_starts_at(*end))
            return *end;
    }
    for (const std::size_t at : {code_size_at, descriptor_at + IMAGE_DESCRIPTOR_BYTES})
        if (record_starts_at(at))
            return at;
    damaged(images_begun_, "");
}

bool GifBlockReader::record_starts_at(std::size_t at) const
{
    return at == file_.size() ||
           (at < file_.size() && (file_[at] == EXTENSION_INTRODUCER ||
                                  file_[at] == IMAGE_SEPARATOR || file_[at] == TRAILER));
}

// Where the length-prefixed sub-blocks starting at `at` end, past their zero terminator; none
// when the file ends first.
std::optional<std::size_t> GifBlockReader::sub_blocks_end(std::size_t at) const
{
    while (at < file_.size()) {
        const std::size_t length = file_[at++];
        if (length == 0)
            return at;
        at += length;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> GifBlockReader::image_data(const GifImageBlock& image) const
{
    std::vector<std::uint8_t> data;
    for (std::size_t at = image.data_at; at < image.data_end && file_[at] != 0;) {
        const std::size_t length = file_[at++];
        data.insert(data.end(), file_.begin() + static_cast<std::ptrdiff_t>(at),
                    file_.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return data;
}

void GifBlockReader::truncated() const { throw Error("The GIF file is truncated: " + name_); }

void GifBlockReader::damaged(int image, const std::string& reason) const
{
    throw Error("The GIF file is damaged at image " + std::to_string(image) +
                (reason.empty() ? "" : " (" + reason + ")") + ": " + name_);
}

} // namespace vantelle
