/*
 * Three operations on 8-bit RGBA Images, each reaching pixels through Image::row at four bytes per
 * pixel. enlarge_by builds a new picture by widening each source row once and then copying that
 * widened row downward. extrude_edges and bleed_into_transparency change a picture in place inside
 * a box. Each first clips that box to the picture and does nothing when the clipped box is empty.
 * The functions share no state and need no order of calls.
 */
#include "imaging/edge_fill.h"

#include "base/error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace vantelle {

Image enlarge_by(const Image& image, int factor)
{
    if (factor < 2)
        return image;
    // Sides are multiplied in 64 bits, so a 70000-wide picture at factor 40000 (2.8 billion) is
    // refused rather than wrapping an int.
    const long long width = static_cast<long long>(image.width()) * factor;
    const long long height = static_cast<long long>(image.height()) * factor;
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        throw Error("The enlarged picture is too large.");
    Image out(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* source = image.row(y);
        // Each source row is widened once into the first of its output rows; with factor 3, source
        // row y fills output row 3y, and the loop below copies it to rows 3y+1 and 3y+2.
        std::uint8_t* first = out.row(y * factor);
        for (int x = 0; x < image.width(); ++x)
            for (int i = 0; i < factor; ++i)
                std::memcpy(first + (std::size_t(x) * factor + std::size_t(i)) * 4,
                            source + std::size_t(x) * 4, 4);
        for (int i = 1; i < factor; ++i)
            std::memcpy(out.row(y * factor + i), first, std::size_t(out.width()) * 4);
    }
    return out;
}

void extrude_edges(Image& image, const Box& inner)
{
    // Clipping first keeps every copy inside the picture, so a box reaching past an edge extrudes
    // from the part of it that is visible.
    const Box in{std::max(inner.left, 0), std::max(inner.top, 0),
                 std::min(inner.right, image.width()), std::min(inner.bottom, image.height())};
    if (in.width() <= 0 || in.height() <= 0)
        return;
    const std::size_t row_bytes = std::size_t(image.width()) * 4;
    // Side margins are filled on the inner rows before the whole-row copies below, so the rows
    // copied upward and downward already carry their extended ends and the corners take the box's
    // corner pixels.
    for (int y = in.top; y < in.bottom; ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < in.left; ++x)
            std::memcpy(row + std::size_t(x) * 4, row + std::size_t(in.left) * 4, 4);
        for (int x = in.right; x < image.width(); ++x)
            std::memcpy(row + std::size_t(x) * 4, row + std::size_t(in.right - 1) * 4, 4);
    }
    for (int y = 0; y < in.top; ++y)
        std::memcpy(image.row(y), image.row(in.top), row_bytes);
    for (int y = in.bottom; y < image.height(); ++y)
        std::memcpy(image.row(y), image.row(in.bottom - 1), row_bytes);
}

void bleed_into_transparency(Image& image, const Box& region)
{
    const Box r{std::max(region.left, 0), std::max(region.top, 0),
                std::min(region.right, image.width()), std::min(region.bottom, image.height())};
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int w = r.width(), h = r.height();
    // A breadth-first walk out from every visible pixel at once: each transparent pixel is
    // reached first from its nearest visible one and copies the colour of the pixel it was
    // reached from, which already holds that colour.
    std::vector<std::uint8_t> reached(std::size_t(w) * std::size_t(h), 0);
    // Holds region-local indices y * w + x; each pixel is pushed at most once, so it never exceeds
    // w * h entries.
    std::vector<std::size_t> queue;
    // Seeding in row order fixes the order in which equally near pixels are reached.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.row(r.top + y)[std::size_t(r.left + x) * 4 + 3] != 0) {
                reached[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                queue.push_back(std::size_t(y) * std::size_t(w) + std::size_t(x));
            }
    // Indexing rather than iterators, because push_back inside the loop may reallocate the vector
    // while it is being read.
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const int x = static_cast<int>(queue[next] % std::size_t(w));
        const int y = static_cast<int>(queue[next] / std::size_t(w));
        const std::uint8_t* from = image.row(r.top + y) + std::size_t(r.left + x) * 4;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                std::uint8_t& seen = reached[std::size_t(ny) * std::size_t(w) + std::size_t(nx)];
                // The centre (dx = dy = 0) is always already marked, so this also skips it.
                if (seen)
                    continue;
                // Marking on enqueue rather than on visit means the first pixel to reach a
                // neighbour is the one whose colour it takes.
                seen = 1;
                std::uint8_t* to = image.row(r.top + ny) + std::size_t(r.left + nx) * 4;
                // Only the three colour bytes are copied, so the reached pixel keeps alpha 0 and
                // remains marked as transparent for the caller.
                std::memcpy(to, from, 3);
                queue.push_back(std::size_t(ny) * std::size_t(w) + std::size_t(nx));
            }
    }
}

} // namespace vantelle
