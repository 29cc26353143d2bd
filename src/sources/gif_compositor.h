#pragma once

#include "imaging/image.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vantelle {

// What is done with an image's area once its frame is taken, as a control block asks.
enum class GifDisposal {
    keep,       // unspecified (0), do not dispose (1), and the reserved values 4 to 7
    background, // cleared to transparent, as browsers clear it, whatever the background index
    previous,   // the canvas as it was before the image
};

GifDisposal gif_disposal(int control_value);

// The rows of an image of `height` rows in the order its data stores them: top to bottom, or
// in the four passes of an interlaced image.
std::vector<int> gif_stored_row_order(int height, bool interlaced);

// The logical screen that a GIF's images are drawn on, one after another, each over what the
// ones before left there.
class GifCompositor {
public:
    // A screen of `size`, all transparent.
    explicit GifCompositor(Size size);

    // Starts an image over `area` (screen coordinates, clipped here), remembering what it
    // covers when its disposal restores it.
    void begin_image(Box area, GifDisposal disposal);

    // The colours the image's indices draw: its own table, else the global one, else a grey
    // ramp over the indices its LZW `code_size` can write. Tables are RGB triples. Pixels of
    // index `transparent` (-1 for none) are left undrawn, even past the table's end.
    void set_palette(std::span<const std::uint8_t> local_table,
                     std::span<const std::uint8_t> global_table, int code_size, int transparent);

    // Draws `count` indices at (`left`, `y`) of the screen, clipped to it. False at the first
    // index the palette does not have, with the pixels before it drawn.
    bool draw_row(int y, int left, int count, const std::uint8_t* indices);

    // Disposes of the image's area as begin_image was told, once its frame is taken.
    void end_image();

    const Image& canvas() const { return canvas_; }
    Size size() const { return canvas_.size(); }

    // Whether every pixel of the canvas is opaque. Drawing only ever adds opaque pixels, so a
    // canvas once opaque stays so until an area is cleared or restored, and is not looked at
    // again until then.
    bool canvas_opaque();

private:
    Image canvas_;
    Box area_;
    GifDisposal disposal_ = GifDisposal::keep;
    std::vector<std::uint8_t> saved_;
    std::array<std::uint32_t, 256> palette_{};
    int colour_count_ = 0;
    int transparent_ = -1;
    bool opaque_ = false;
};

} // namespace vantelle
