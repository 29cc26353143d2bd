#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vantelle::testing_support {

struct GifColour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// One image of a hand-made GIF. `indices` holds width x height colour indices row by row in
// display order, even when the image is stored interlaced.
struct GifImageSpec {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<GifColour> local_colours; // empty: the image uses the global table
    bool interlaced = false;
    bool has_control = false; // a Graphic Control Extension precedes the image
    int delay_cs = 0;
    int disposal = 0;
    int transparent = -1;   // -1: the transparency flag is cleared
    int missing_pixels = 0; // the end code comes this many pixels early
};

struct GifRecipe {
    int width = 0, height = 0;
    std::vector<GifColour> global_colours; // empty: no global table
    std::vector<GifImageSpec> images;
    bool trailer = true;
};

// The bytes of a GIF89a file built from `recipe`. The encoder never compresses (literal codes
// with regular clear codes), so any index, even one outside the colour table, is stored as is.
std::string make_gif(const GifRecipe& recipe);

// Writes `bytes` to `path`, replacing the file.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

} // namespace vantelle::testing_support
