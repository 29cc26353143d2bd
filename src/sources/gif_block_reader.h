#pragma once

#include "imaging/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantelle {

// What a Graphic Control Extension says of the image after it.
struct GifControl {
    int delay_cs = 0;
    int disposal = 0;     // 0 unspecified, 1 keep, 2 clear to background, 3 restore previous
    int transparent = -1; // -1: the transparency flag is cleared
};

// An image descriptor with where its colour table and pixel data lie in the file.
struct GifImageBlock {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::span<const std::uint8_t> local_table; // RGB triples; empty when the image has none
    std::optional<GifControl> control;         // the control block read since the last image
    int min_code_size = 0;                     // LZW minimum code size; 0 without pixels
    std::size_t data_at = 0;  // the first data sub-block, just past the code size byte
    std::size_t data_end = 0; // just past the sub-blocks' zero terminator

    bool has_pixels() const { return width > 0 && height > 0; }
};

// Walks the block structure of a GIF file: the header and logical screen, the global colour
// table, then extensions and images up to the trailer. A file that ends right after a complete
// image, without the trailer byte, ends there: common enough among encoders to be accepted as
// the end of the animation. A stray zero byte between blocks (a sub-block terminator too many)
// is skipped, as browsers skip it. Faults throw Error naming the file: "Not a GIF file",
// "The GIF file is truncated", "The GIF file is damaged at image N (...)".
class GifBlockReader {
public:
    // Owns the bytes of the file called `name` (the name the messages give).
    GifBlockReader(std::vector<std::uint8_t> file, std::string name);
    // Reads bytes the caller keeps alive, for a walk whose faults are caught, not shown.
    explicit GifBlockReader(std::span<const std::uint8_t> file);

    GifBlockReader(const GifBlockReader&) = delete;
    GifBlockReader& operator=(const GifBlockReader&) = delete;

    // The file it owns, for the LZW decoders, which read sub-blocks from an offset of it; empty
    // for a reader of bytes it does not own.
    const std::vector<std::uint8_t>& bytes() const { return owned_; }

    // The header and the logical screen descriptor: the screen's size as stored.
    Size read_screen();
    // The global colour table after the screen descriptor, as RGB triples; empty when none.
    std::span<const std::uint8_t> read_global_table();

    // The next image with the control block before it, its data stepped over; none at the
    // trailer or at the end of the file. Extensions on the way are read for their control
    // block and otherwise skipped.
    std::optional<GifImageBlock> next_image();

    // Image descriptors read so far, whether or not their data was complete.
    int images_begun() const { return images_begun_; }

    // The image's data sub-blocks joined, without their length bytes.
    std::vector<std::uint8_t> image_data(const GifImageBlock& image) const;

private:
    void read_extension();
    GifImageBlock read_image();
    std::size_t skip_empty_image(std::size_t code_size_at, std::size_t descriptor_at) const;
    std::optional<std::size_t> sub_blocks_end(std::size_t at) const;
    bool record_starts_at(std::size_t at) const;
    [[noreturn]] void truncated() const;
    [[noreturn]] void damaged(int image, const std::string& reason) const;

    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> file_;
    std::string name_;
    std::size_t at_ = 0;
    std::optional<GifControl> control_;
    int images_begun_ = 0;
};

} // namespace vantelle
