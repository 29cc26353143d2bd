#include "inworld/mip_levels.h"

#include "base/error.h"

#include <cstdint>
#include <string>

namespace vantelle {

Image halve(const Image& texture)
{
    const int width = (texture.width() + 1) / 2;
    const int height = (texture.height() + 1) / 2;
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colours are averaged weighted by their alpha (premultiplied, then divided back),
            // so the colour a fully transparent pixel happens to store, usually black, does not
            // darken the edge of a shape; alpha itself is the plain mean. Rounded half up.
            std::uint32_t alpha = 0, count = 0;
            std::uint32_t weighted[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int sx = 2 * x + dx, sy = 2 * y + dy;
                    if (sx >= texture.width() || sy >= texture.height())
                        continue;
                    const Rgba p = texture.pixel(sx, sy);
                    ++count;
                    alpha += p.a;
                    weighted[0] += std::uint32_t(p.r) * p.a;
                    weighted[1] += std::uint32_t(p.g) * p.a;
                    weighted[2] += std::uint32_t(p.b) * p.a;
                }
            }
            if (alpha == 0)
                continue; // stays (0, 0, 0, 0)
            const auto colour = [&](std::uint32_t w) {
                return static_cast<std::uint8_t>((2 * w + alpha) / (2 * alpha));
            };
            out.set_pixel(x, y,
                          {colour(weighted[0]), colour(weighted[1]), colour(weighted[2]),
                           static_cast<std::uint8_t>((2 * alpha + count) / (2 * count))});
        }
    }
    return out;
}

void require_mip_level(int level)
{
    if (level < 0 || level > MAX_MIP_LEVEL)
        throw Error("The mip level must be 0 to " + std::to_string(MAX_MIP_LEVEL) + ", not " +
                    std::to_string(level) + ".");
}

Image mip_level(const Image& texture, int level)
{
    require_mip_level(level);
    Image out = texture;
    for (int i = 0; i < level; ++i)
        out = halve(out);
    return out;
}

} // namespace vantelle
