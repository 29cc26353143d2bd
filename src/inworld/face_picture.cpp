#include "inworld/face_picture.h"

#include "base/error.h"

#include <algorithm>
#include <cmath>

namespace vantelle {
namespace {

int wrapped(long long index, int size)
{
    const long long r = index % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

} // namespace

Image face_picture(const Image& texture, const UvWindow& window, Size face)
{
    if (texture.empty())
        throw Error("There is no texture to show on the face.");
    if (face.width <= 0 || face.height <= 0)
        throw Error("A face must be at least one pixel wide and high.");
    Image out(face.width, face.height);
    const int tw = texture.width(), th = texture.height();
    for (int y = 0; y < face.height; ++y) {
        const double v = window.top + (y + 0.5) / face.height * window.height;
        const double py = v * th - 0.5; // texel centres sit at (i + 0.5) / size
        const double y0 = std::floor(py), fy = py - y0;
        const int row0 = wrapped(static_cast<long long>(y0), th);
        const int row1 = wrapped(static_cast<long long>(y0) + 1, th);
        for (int x = 0; x < face.width; ++x) {
            const double u = window.left + (x + 0.5) / face.width * window.width;
            const double px = u * tw - 0.5;
            const double x0 = std::floor(px), fx = px - x0;
            const int col0 = wrapped(static_cast<long long>(x0), tw);
            const int col1 = wrapped(static_cast<long long>(x0) + 1, tw);
            const Rgba a = texture.pixel(col0, row0), b = texture.pixel(col1, row0);
            const Rgba c = texture.pixel(col0, row1), d = texture.pixel(col1, row1);
            const auto mix = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc,
                                 std::uint8_t pd) {
                const double top = pa + (pb - pa) * fx, bottom = pc + (pd - pc) * fx;
                const double value = std::round(top + (bottom - top) * fy);
                return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            };
            out.set_pixel(x, y,
                          {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g),
                           mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)});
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
