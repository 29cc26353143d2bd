#include "imaging/image_ops.h"

#include "base/error.h"
#include "imaging/pixel_words.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using pixel_words::alpha_word_mask;
using pixel_words::load_word;

// A side length computed in 64 bits, checked to fit an int.
int checked_side(std::int64_t length, const char* what)
{
    if (length <= 0)
        return 0;
    if (length > std::numeric_limits<int>::max())
        throw Error(std::string("The ") + what + " is too large.");
    return static_cast<int>(length);
}

// Index of the first pixel of p[0, n) whose alpha is not 0, or n.
int first_visible(const std::uint8_t* p, int n)
{
    constexpr int chunk = 16;
    int x = 0;
    for (; x + chunk <= n; x += chunk) {
        std::uint32_t any = 0;
        for (int i = 0; i < chunk; ++i)
            any |= load_word(p + std::size_t(x + i) * 4);
        if (any & alpha_word_mask)
            break;
    }
    for (; x < n; ++x)
        if (p[std::size_t(x) * 4 + 3] != 0)
            return x;
    return n;
}

// Index of the last pixel of p[0, n) whose alpha is not 0, or -1.
int last_visible(const std::uint8_t* p, int n)
{
    constexpr int chunk = 16;
    int x = n;
    for (; x - chunk >= 0; x -= chunk) {
        std::uint32_t any = 0;
        for (int i = 0; i < chunk; ++i)
            any |= load_word(p + std::size_t(x - chunk + i) * 4);
        if (any & alpha_word_mask)
            break;
    }
    for (--x; x >= 0; --x)
        if (p[std::size_t(x) * 4 + 3] != 0)
            return x;
    return -1;
}

} // namespace

Image crop(const Image& image, const Box& box)
{
    const int width = checked_side(std::int64_t(box.right) - box.left, "crop width");
    const int height = checked_side(std::int64_t(box.bottom) - box.top, "crop height");
    Image out(width, height);
    if (out.empty())
        return out;
    const int x0 = std::max(box.left, 0);
    const int x1 = std::min(box.right, image.width());
    const int y0 = std::max(box.top, 0);
    const int y1 = std::min(box.bottom, image.height());
    if (x0 >= x1 || y0 >= y1)
        return out;
    const std::size_t bytes = std::size_t(x1 - x0) * 4;
    const std::size_t out_x = std::size_t(std::int64_t(x0) - box.left) * 4;
    for (int y = y0; y < y1; ++y)
        std::memcpy(out.row(static_cast<int>(std::int64_t(y) - box.top)) + out_x,
                    image.row(y) + std::size_t(x0) * 4, bytes);
    return out;
}

std::optional<Box> alpha_bounds(const Image& image)
{
    return alpha_bounds(image, Box{0, 0, image.width(), image.height()});
}

std::optional<Box> alpha_bounds(const Image& image, const Box& box)
{
    // Like crop, a region too large for an int side is refused (the result could not hold it).
    checked_side(std::int64_t(box.right) - box.left, "region width");
    checked_side(std::int64_t(box.bottom) - box.top, "region height");
    const int x0 = std::max(box.left, 0);
    const int x1 = std::min(box.right, image.width());
    const int y0 = std::max(box.top, 0);
    const int y1 = std::min(box.bottom, image.height());
    if (x0 >= x1 || y0 >= y1)
        return std::nullopt;
    const int w = x1 - x0;
    auto row = [&](int y) { return image.row(y) + std::size_t(x0) * 4; };

    // Top: the first row with a visible pixel; that pixel is a first guess for the left edge.
    int top = y0;
    int left = w;
    for (; top < y1; ++top) {
        left = first_visible(row(top), w);
        if (left < w)
            break;
    }
    if (top == y1)
        return std::nullopt;

    // Bottom: the last such row (the top row at the latest); its last visible pixel is a first
    // guess for the right edge.
    int bottom = y1 - 1;
    int right = -1;
    for (; bottom >= top; --bottom) {
        right = last_visible(row(bottom), w);
        if (right >= 0)
            break;
    }
    const int bottom_end = bottom + 1;
    int right_end = right + 1;

    // Left and right: each remaining row only needs scanning outside the edges found so far.
    for (int y = top; y < bottom_end && (left > 0 || right_end < w); ++y) {
        const std::uint8_t* p = row(y);
        if (left > 0)
            left = first_visible(p, left);
        if (right_end < w) {
            const int last = last_visible(p + std::size_t(right_end) * 4, w - right_end);
            if (last >= 0)
                right_end += last + 1;
        }
    }

    const std::int64_t dx = std::int64_t(x0) - box.left;
    const std::int64_t dy = std::int64_t(y0) - box.top;
    return Box{static_cast<int>(left + dx), static_cast<int>(top - y0 + dy),
               static_cast<int>(right_end + dx), static_cast<int>(bottom_end - y0 + dy)};
}

void composite_over(Image& destination, const Image& source, int left, int top)
{
    // The part of `source` that lands on `destination`, in source coordinates.
    const std::int64_t sx0 = std::max<std::int64_t>(0, -std::int64_t(left));
    const std::int64_t sy0 = std::max<std::int64_t>(0, -std::int64_t(top));
    const std::int64_t sx1 =
        std::min<std::int64_t>(source.width(), std::int64_t(destination.width()) - left);
    const std::int64_t sy1 =
        std::min<std::int64_t>(source.height(), std::int64_t(destination.height()) - top);
    if (sx0 >= sx1 || sy0 >= sy1)
        return;
    const int n = static_cast<int>(sx1 - sx0);
    if (&source == &destination) {
        // Drawing a picture onto itself: read from an untouched copy.
        const Image copy = source;
        composite_over(destination, copy, left, top);
        return;
    }

    // Pillow's ImagingAlphaComposite in fixed point (7 fractional bits):
    // out_a = sa + da (1 - sa), out_c = (sc sa + dc da (1 - sa)) / out_a. The division depends
    // only on the two alphas, so it is remembered for runs of equal alphas.
    constexpr std::uint32_t bits = 7;
    auto div255 = [](std::uint32_t v) { return ((v >> 8) + v) >> 8; };
    std::uint32_t cached_alphas = 0xffffffffu, coef1 = 0, coef2 = 0, out_alpha = 0;

    for (std::int64_t sy = sy0; sy < sy1; ++sy) {
        const std::uint8_t* s = source.row(static_cast<int>(sy)) + std::size_t(sx0) * 4;
        std::uint8_t* d = destination.row(static_cast<int>(sy + top)) + std::size_t(sx0 + left) * 4;
        for (int x = 0; x < n; ++x, s += 4, d += 4) {
            const std::uint32_t sa = s[3];
            const std::uint32_t da = d[3];
            if (sa == 255 || (da == 0 && sa != 0)) {
                std::memcpy(d, s, 4);
            } else if (sa == 0) {
                if (da == 0)
                    std::memset(d, 0, 4);
            } else {
                const std::uint32_t alphas = (sa << 8) | da;
                if (alphas != cached_alphas) {
                    const std::uint32_t out_a255 = sa * 255 + da * (255 - sa);
                    coef1 = sa * 255 * 255 * (1u << bits) / out_a255;
                    coef2 = 255 * (1u << bits) - coef1;
                    out_alpha = div255(out_a255 + 0x80);
                    cached_alphas = alphas;
                }
                for (int c = 0; c < 3; ++c) {
                    const std::uint32_t v = s[c] * coef1 + d[c] * coef2;
                    d[c] = static_cast<std::uint8_t>(div255(v + (0x80u << bits)) >> bits);
                }
                d[3] = static_cast<std::uint8_t>(out_alpha);
            }
        }
    }
}

void copy_into(Image& destination, const Image& source, int left, int top)
{
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + source.width(), destination.width());
    const int y1 = std::min(top + source.height(), destination.height());
    if (x1 <= x0)
        return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(destination.row(y) + std::size_t(x0) * 4,
                    source.row(y - top) + std::size_t(x0 - left) * 4, std::size_t(x1 - x0) * 4);
}

Image reduce(const Image& image, int factor)
{
    if (factor <= 1)
        return image;
    const int w = (image.width() + factor - 1) / factor;
    const int h = (image.height() + factor - 1) / factor;
    Image out(w, h);
    std::vector<std::uint32_t> sums(std::size_t(w) * 4);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(w));
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        const int y1 = std::min(image.height(), (oy + 1) * factor);
        for (int y = oy * factor; y < y1; ++y) {
            const std::uint8_t* p = image.row(y);
            for (int x = 0; x < image.width(); ++x, p += 4) {
                const std::size_t o = std::size_t(x / factor);
                for (int c = 0; c < 4; ++c)
                    sums[o * 4 + c] += p[c];
                ++counts[o];
            }
        }
        std::uint8_t* q = out.row(oy);
        for (int ox = 0; ox < w; ++ox)
            for (int c = 0; c < 4; ++c)
                q[ox * 4 + c] = static_cast<std::uint8_t>(
                    (sums[std::size_t(ox) * 4 + c] + counts[std::size_t(ox)] / 2) /
                    counts[std::size_t(ox)]);
    }
    return out;
}

namespace {

void require_same_size(const Image& a, const Image& b)
{
    if (a.size() != b.size())
        throw Error("Cannot compare pictures of different sizes (" + std::to_string(a.width()) +
                    " x " + std::to_string(a.height()) + " and " + std::to_string(b.width()) +
                    " x " + std::to_string(b.height()) + ").");
}

} // namespace

bool every_alpha_opaque(const Image& image)
{
    // Pixels are read as words and folded together without stopping early, which compilers
    // turn into wide vector code: an opaque picture is read at memory speed.
    const std::uint8_t* pixel = image.data();
    const std::size_t count = image.byte_size() / 4;
    std::uint32_t all = pixel_words::alpha_word_mask;
    for (std::size_t i = 0; i < count; ++i)
        all &= pixel_words::load_word(pixel + i * 4);
    return (all & pixel_words::alpha_word_mask) == pixel_words::alpha_word_mask;
}

Image premultiply(const Image& image)
{
    Image out = image;
    std::uint8_t* p = out.data();
    for (std::size_t i = 0; i < out.byte_size(); i += 4)
        for (int c = 0; c < 3; ++c)
            p[i + std::size_t(c)] =
                static_cast<std::uint8_t>((p[i + std::size_t(c)] * p[i + 3] + 127) / 255);
    return out;
}

double mean_abs_difference_visible(const Image& a, const Image& b)
{
    require_same_size(a, b);
    return mean_abs_difference_premultiplied(premultiply(a), premultiply(b));
}

namespace {

// The sum of |a - b| over the colour bytes of every pixel, and over the alpha bytes too when
// `with_alpha`.
std::uint64_t sum_abs_difference(const Image& a, const Image& b, bool with_alpha)
{
    std::uint64_t total = 0;
    const int w = a.width();
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        int x = 0;
#if VANTELLE_IMAGE_OPS_SSE2
        // Four pixels at a time: |p - q| per byte, alpha bytes masked out unless wanted, summed
        // by psadbw.
        const __m128i colour_bytes =
            _mm_set1_epi32(static_cast<int>(with_alpha ? ~0u : ~alpha_word_mask));
        __m128i sums = _mm_setzero_si128();
        for (; x + 4 <= w; x += 4) {
            const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x * 4));
            const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x * 4));
            const __m128i d = _mm_or_si128(_mm_subs_epu8(pv, qv), _mm_subs_epu8(qv, pv));
            sums = _mm_add_epi64(sums,
                                 _mm_sad_epu8(_mm_and_si128(d, colour_bytes), _mm_setzero_si128()));
        }
        std::uint64_t halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), sums);
        total += halves[0] + halves[1];
#endif
        for (; x < w; ++x)
            for (int c = 0; c < (with_alpha ? 4 : 3); ++c)
                total += static_cast<std::uint64_t>(
                    std::abs(int(p[std::size_t(x) * 4 + std::size_t(c)]) -
                             int(q[std::size_t(x) * 4 + std::size_t(c)])));
    }
    return total;
}

} // namespace

double mean_abs_difference_rgb(const Image& a, const Image& b)
{
    require_same_size(a, b);
    if (a.empty())
        return 0.0;
    const double pixels = double(a.width()) * double(a.height());
    return double(sum_abs_difference(a, b, false)) / (3.0 * pixels);
}

double mean_abs_difference_premultiplied(const Image& a, const Image& b)
{
    require_same_size(a, b);
    if (a.empty())
        return 0.0;
    const double pixels = double(a.width()) * double(a.height());
    return double(sum_abs_difference(a, b, true)) / (3.0 * pixels);
}

} // namespace vantelle
