#include "inworld/face_picture.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vantelle {
namespace {

int wrapped(long long index, int size)
{
    const long long r = index % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

// Where one face pixel of a row or column reads the texture: the two neighbouring texels and the
// weight of the second.
struct Tap {
    int first = 0;
    int second = 0;
    double weight = 0.0;
};

// The taps of `face_side` face pixels showing `extent` of the texture from `start`. The same for
// every row (or column), so worked out once per picture instead of once per pixel.
std::vector<Tap> taps(double start, double extent, int face_side, int texture_side)
{
    std::vector<Tap> out(static_cast<std::size_t>(face_side));
    for (int i = 0; i < face_side; ++i) {
        const double along = start + (i + 0.5) / face_side * extent;
        const double texel = along * texture_side - 0.5; // texel centres sit at (i + 0.5) / size
        const double below = std::floor(texel);
        out[static_cast<std::size_t>(i)] = {
            wrapped(static_cast<long long>(below), texture_side),
            wrapped(static_cast<long long>(below) + 1, texture_side), texel - below};
    }
    return out;
}

// A mixed channel rounded half away from zero, as std::round, and clamped to a byte. Mixing
// bytes with weights from 0 to 1 gives no value below -0.5, and for values from 0 to 256 the
// difference to the truncated value is exact, so no library call is needed per channel.
std::uint8_t rounded_channel(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(value - whole >= 0.5 ? whole + 1 : whole);
}

} // namespace

Image face_picture(const Image& texture, const UvWindow& window, Size face)
{
    if (texture.empty())
        throw Error("There is no texture to show on the face.");
    if (face.width <= 0 || face.height <= 0)
        throw Error("A face must be at least one pixel wide and high.");
    Image out(face.width, face.height);
    const std::vector<Tap> columns = taps(window.left, window.width, face.width, texture.width());
    const std::vector<Tap> rows = taps(window.top, window.height, face.height, texture.height());
    for (int y = 0; y < face.height; ++y) {
        const Tap& row = rows[static_cast<std::size_t>(y)];
        const std::uint8_t* upper = texture.row(row.first);
        const std::uint8_t* lower = texture.row(row.second);
        std::uint8_t* target = out.row(y);
        for (const Tap& column : columns) {
            const std::uint8_t* a = upper + std::size_t(column.first) * 4;
            const std::uint8_t* b = upper + std::size_t(column.second) * 4;
            const std::uint8_t* c = lower + std::size_t(column.first) * 4;
            const std::uint8_t* d = lower + std::size_t(column.second) * 4;
            for (int channel = 0; channel < 4; ++channel) {
                const double top = a[channel] + (b[channel] - a[channel]) * column.weight;
                const double bottom = c[channel] + (d[channel] - c[channel]) * column.weight;
                *target++ = rounded_channel(top + (bottom - top) * row.weight);
            }
        }
    }
    return out;
}

Size window_face_size(const UvWindow& window, Size atlas)
{
    return {std::max(1, static_cast<int>(std::lround(window.width * atlas.width))),
            std::max(1, static_cast<int>(std::lround(window.height * atlas.height)))};
}

} // namespace vantelle
