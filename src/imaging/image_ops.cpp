#include "imaging/image_ops.h"

#include "imaging/parallel_for.h"
#include "studio/error.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VANTELLE_IMAGE_OPS_SSE2 1
#else
#define VANTELLE_IMAGE_OPS_SSE2 0
#endif

namespace vantelle {

namespace {

// ---------------------------------------------------------------------------------------------
// Shared helpers

// The mask that keeps the alpha byte of a pixel loaded as one 32-bit word.
constexpr std::uint32_t alpha_word_mask =
    std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;

inline std::uint32_t load_word(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A side length computed in 64 bits, checked to fit an int.
int checked_side(std::int64_t length, const char* what)
{
    if (length <= 0)
        return 0;
    if (length > std::numeric_limits<int>::max())
        throw Error(std::string("The ") + what + " is too large.");
    return static_cast<int>(length);
}

// Runs body(begin, end) over [0, rows) in blocks, on several threads when `work` (a rough
// operation count) makes that worth it. Every row is computed the same way whichever block
// holds it, so the result does not depend on the split.
template <class Body> void for_row_blocks(int rows, double work, Body&& body)
{
    constexpr double parallel_threshold = 400000.0;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (rows <= 1 || threads == 1 || work < parallel_threshold) {
        body(0, rows);
        return;
    }
    const int blocks = static_cast<int>(std::min<std::int64_t>(rows, std::int64_t(threads) * 4));
    const int per_block = (rows + blocks - 1) / blocks;
    const int used_blocks = (rows + per_block - 1) / per_block;
    parallel_for(static_cast<std::size_t>(used_blocks), [&](std::size_t i) {
        const int begin = static_cast<int>(i) * per_block;
        body(begin, std::min(rows, begin + per_block));
    });
}

// ---------------------------------------------------------------------------------------------
// Alpha scanning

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

// ---------------------------------------------------------------------------------------------
// Resampling (after Pillow's ImagingResample: separable, the kernel widened by the reduction
// factor, pixel centres at (i + 0.5) * scale, weights normalised per output pixel)

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= 3.14159265358979323846;
    return std::sin(x) / x;
}

double lanczos3(double x)
{
    if (-3.0 < x && x < 3.0)
        return sinc(x) * sinc(x / 3.0);
    return 0.0;
}

double triangle(double x)
{
    if (x < 0.0)
        x = -x;
    return x < 1.0 ? 1.0 - x : 0.0;
}

// The weights of one resampling axis, computed once per output column or row.
struct Coefficients
{
    int stride = 0;             // weights reserved per output index
    std::vector<int> first;     // first source index per output index
    std::vector<int> count;     // number of weights used per output index
    std::vector<float> weights; // output index * stride + tap
};

Coefficients make_coefficients(int in_size, int out_size, ResampleFilter filter)
{
    const bool lanczos = filter == ResampleFilter::Lanczos;
    const double base_support = lanczos ? 3.0 : 1.0;
    const double scale = double(in_size) / double(out_size);
    const double filter_scale = std::max(scale, 1.0);
    const double support = base_support * filter_scale;
    const double inverse_filter_scale = 1.0 / filter_scale;

    Coefficients c;
    c.stride = static_cast<int>(std::ceil(support)) * 2 + 1;
    c.first.assign(std::size_t(out_size), 0);
    c.count.assign(std::size_t(out_size), 0);
    c.weights.assign(std::size_t(out_size) * std::size_t(c.stride), 0.0f);
    std::vector<double> w(std::size_t(c.stride) + 2);

    for (int o = 0; o < out_size; ++o) {
        const double centre = (o + 0.5) * scale;
        // Truncation towards zero as in Pillow, then clamped to the picture.
        int lo = static_cast<int>(centre - support + 0.5);
        int hi = static_cast<int>(centre + support + 0.5);
        lo = std::max(lo, 0);
        hi = std::min(hi, in_size);
        int n = std::min(hi - lo, c.stride);
        double total = 0.0;
        for (int k = 0; k < n; ++k) {
            const double t = (k + lo - centre + 0.5) * inverse_filter_scale;
            w[std::size_t(k)] = lanczos ? lanczos3(t) : triangle(t);
            total += w[std::size_t(k)];
        }
        if (total != 0.0)
            for (int k = 0; k < n; ++k)
                w[std::size_t(k)] /= total;
        // Weights that are exactly zero at either end add nothing; leave them out.
        int skip = 0;
        while (skip < n && static_cast<float>(w[std::size_t(skip)]) == 0.0f)
            ++skip;
        while (n > skip && static_cast<float>(w[std::size_t(n - 1)]) == 0.0f)
            --n;
        float* out = c.weights.data() + std::size_t(o) * std::size_t(c.stride);
        for (int k = skip; k < n; ++k)
            out[k - skip] = static_cast<float>(w[std::size_t(k)]);
        c.first[std::size_t(o)] = lo + skip;
        c.count[std::size_t(o)] = n - skip;
    }
    return c;
}

// Straight-alpha 8-bit pixels from premultiplied floats, rounded and clamped; a pixel whose
// alpha rounds to 0 becomes (0, 0, 0, 0).
void unpremultiply_row(const float* __restrict src, int width, std::uint8_t* __restrict dst)
{
    for (int x = 0; x < width; ++x) {
        const float* s = src + std::size_t(x) * 4;
        std::uint8_t* d = dst + std::size_t(x) * 4;
        const float a = s[3];
        if (!(a >= 0.5f)) {
            d[0] = d[1] = d[2] = d[3] = 0;
            continue;
        }
        const float inverse = 1.0f / a;
        for (int c = 0; c < 3; ++c) {
            const float v = std::min(std::max(s[c] * inverse, 0.0f), 255.0f);
            d[c] = static_cast<std::uint8_t>(v + 0.5f);
        }
        d[3] = static_cast<std::uint8_t>(std::min(a, 255.0f) + 0.5f);
    }
}

// Pixels as four floats: red, green and blue multiplied by alpha (0 to 255 * 255), then alpha.
// The products are whole numbers below 2^24, so every way of computing them gives the same.
void premultiply_row(const std::uint8_t* __restrict src, int width, float* __restrict dst)
{
#if VANTELLE_IMAGE_OPS_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128 colour_lanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    const __m128 one_in_alpha = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
    for (int x = 0; x < width; ++x) {
        __m128i px = _mm_cvtsi32_si128(static_cast<int>(load_word(src + std::size_t(x) * 4)));
        px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(px, zero), zero);
        const __m128 f = _mm_cvtepi32_ps(px);
        const __m128 alpha = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 factor = _mm_or_ps(_mm_and_ps(alpha, colour_lanes), one_in_alpha);
        _mm_storeu_ps(dst + std::size_t(x) * 4, _mm_mul_ps(f, factor));
    }
#else
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* s = src + std::size_t(x) * 4;
        float* d = dst + std::size_t(x) * 4;
        const float a = s[3];
        d[0] = float(s[0]) * a;
        d[1] = float(s[1]) * a;
        d[2] = float(s[2]) * a;
        d[3] = a;
    }
#endif
}

// One row filtered along x: premultiplied floats in, premultiplied floats out, brought back
// into range without changing their colour: alpha to 0..255 (the colour scaled with it when it
// overshoots), colour to 0..255 of that alpha. On opaque pixels this is Pillow's clipping of
// its 8-bit intermediate rows. Two accumulators, taking even and odd taps, shorten the chain
// of dependent adds; the SSE2 and the plain code do the same float operations in one order.
void filter_row_horizontal(const float* __restrict src, const Coefficients& k, int out_width,
                           float* __restrict dst)
{
    for (int x = 0; x < out_width; ++x) {
        const float* w = k.weights.data() + std::size_t(x) * std::size_t(k.stride);
        const float* s = src + std::size_t(k.first[std::size_t(x)]) * 4;
        const int n = k.count[std::size_t(x)];
        float* d = dst + std::size_t(x) * 4;
#if VANTELLE_IMAGE_OPS_SSE2
        __m128 even = _mm_setzero_ps(), odd = _mm_setzero_ps();
        int t = 0;
        for (; t + 1 < n; t += 2) {
            const float* p = s + std::size_t(t) * 4;
            even = _mm_add_ps(even, _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(p)));
            odd = _mm_add_ps(odd, _mm_mul_ps(_mm_set1_ps(w[t + 1]), _mm_loadu_ps(p + 4)));
        }
        if (t < n)
            even = _mm_add_ps(even,
                              _mm_mul_ps(_mm_set1_ps(w[t]), _mm_loadu_ps(s + std::size_t(t) * 4)));
        const __m128 v = _mm_add_ps(even, odd);
        const __m128 alpha = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 scale =
            _mm_div_ps(_mm_set1_ps(255.0f), _mm_max_ps(alpha, _mm_set1_ps(255.0f)));
        const __m128 kept_alpha =
            _mm_min_ps(_mm_max_ps(alpha, _mm_setzero_ps()), _mm_set1_ps(255.0f));
        const __m128 top = _mm_mul_ps(kept_alpha, _mm_set_ps(1.0f, 255.0f, 255.0f, 255.0f));
        __m128 out = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, scale), _mm_setzero_ps()), top);
        // Alpha itself is the clamped value, not alpha * scale.
        const __m128 colour_lanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        out = _mm_or_ps(_mm_and_ps(colour_lanes, out), _mm_andnot_ps(colour_lanes, kept_alpha));
        _mm_storeu_ps(d, out);
#else
        float even[4] = {0.0f, 0.0f, 0.0f, 0.0f}, odd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int t = 0;
        for (; t + 1 < n; t += 2) {
            const float* p = s + std::size_t(t) * 4;
            for (int c = 0; c < 4; ++c) {
                even[c] += w[t] * p[c];
                odd[c] += w[t + 1] * p[c + 4];
            }
        }
        if (t < n)
            for (int c = 0; c < 4; ++c)
                even[c] += w[t] * s[std::size_t(t) * 4 + std::size_t(c)];
        float v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = even[c] + odd[c];
        const float scale = 255.0f / std::max(v[3], 255.0f);
        const float kept_alpha = std::min(std::max(v[3], 0.0f), 255.0f);
        const float top = kept_alpha * 255.0f;
        for (int c = 0; c < 3; ++c)
            d[c] = std::min(std::max(v[c] * scale, 0.0f), top);
        d[3] = kept_alpha;
#endif
    }
}

// acc[i] += weight * row[i] over `pixels` pixels of four floats.
void accumulate_row(float* __restrict acc, const float* __restrict row, float weight, int pixels)
{
    for (int x = 0; x < pixels; ++x) {
        float* a = acc + std::size_t(x) * 4;
        const float* r = row + std::size_t(x) * 4;
        for (int c = 0; c < 4; ++c)
            a[c] += weight * r[c];
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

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

Image resize(const Image& image, int width, int height, ResampleFilter filter)
{
    if (width < 1 || height < 1)
        throw Error("Cannot resize a picture to " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels.");
    if (image.empty())
        return Image(width, height);
    if (image.width() == width && image.height() == height)
        return image;

    const int in_w = image.width();
    const int in_h = image.height();
    const bool horizontal = width != in_w;
    const bool vertical = height != in_h;

    // Pass 1: every source row, premultiplied and (when the width changes) filtered along x.
    // When only the height changes the vertical pass reads the premultiplied source rows.
    Coefficients kx;
    if (horizontal)
        kx = make_coefficients(in_w, width, filter);
    // Every element is written by pass 1, so the buffer is left uninitialised.
    const std::size_t row_floats = std::size_t(width) * 4;
    const std::size_t floats = rgba_byte_count(width, in_h);
    std::unique_ptr<float[]> rows;
    try {
        if (floats > std::numeric_limits<std::size_t>::max() / sizeof(float))
            throw std::bad_alloc();
        rows.reset(new float[floats]);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to resize a picture of " + std::to_string(in_w) + " x " +
                    std::to_string(in_h) + " pixels to " + std::to_string(width) + " x " +
                    std::to_string(height) + ".");
    }
    {
        const double work = horizontal ? double(width) * in_h * kx.stride : double(in_w) * in_h;
        for_row_blocks(in_h, work, [&](int begin, int end) {
            std::vector<float> scratch(horizontal ? std::size_t(in_w) * 4 : 0);
            for (int y = begin; y < end; ++y) {
                float* out = rows.get() + std::size_t(y) * row_floats;
                if (horizontal) {
                    premultiply_row(image.row(y), in_w, scratch.data());
                    filter_row_horizontal(scratch.data(), kx, width, out);
                } else {
                    premultiply_row(image.row(y), in_w, out);
                }
            }
        });
    }

    Image result(width, height);
    if (!vertical) {
        for_row_blocks(height, double(width) * height, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                unpremultiply_row(rows.get() + std::size_t(y) * row_floats, width, result.row(y));
        });
        return result;
    }

    // Pass 2: filtered along y, row by row, then back to straight alpha.
    const Coefficients ky = make_coefficients(in_h, height, filter);
    for_row_blocks(height, double(width) * height * ky.stride, [&](int begin, int end) {
        std::vector<float> acc(row_floats);
        for (int y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* w = ky.weights.data() + std::size_t(y) * std::size_t(ky.stride);
            const int first = ky.first[std::size_t(y)];
            const int n = ky.count[std::size_t(y)];
            for (int t = 0; t < n; ++t)
                accumulate_row(acc.data(), rows.get() + std::size_t(first + t) * row_floats, w[t],
                               width);
            unpremultiply_row(acc.data(), width, result.row(y));
        }
    });
    return result;
}

Image shrink_to_fit(const Image& image, int max_width, int max_height, ResampleFilter filter)
{
    if (max_width < 1 || max_height < 1)
        throw Error("Cannot shrink a picture to fit " + std::to_string(max_width) + " x " +
                    std::to_string(max_height) + " pixels.");
    if (image.empty() || (max_width >= image.width() && max_height >= image.height()))
        return image;

    // The size Pillow's Image.thumbnail picks: the side that binds is the limit, the other the
    // floor or ceiling of its proportional length, whichever keeps the aspect ratio closer
    // (the floor on a tie), at least 1.
    int x = max_width;
    int y = max_height;
    const double aspect = double(image.width()) / double(image.height());
    if (double(x) / double(y) >= aspect) {
        const double exact = double(y) * aspect;
        const double lo = std::floor(exact), hi = std::ceil(exact);
        const double pick = std::abs(aspect - hi / y) < std::abs(aspect - lo / y) ? hi : lo;
        x = std::max(static_cast<int>(pick), 1);
    } else {
        const double exact = double(x) / aspect;
        const double lo = std::floor(exact), hi = std::ceil(exact);
        auto key = [&](double n) { return n == 0.0 ? 0.0 : std::abs(aspect - x / n); };
        const double pick = key(hi) < key(lo) ? hi : lo;
        y = std::max(static_cast<int>(pick), 1);
    }
    if (x == image.width() && y == image.height())
        return image;
    return resize(image, x, y, filter);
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

double mean_abs_difference_rgb(const Image& a, const Image& b)
{
    if (a.size() != b.size())
        throw Error("Cannot compare pictures of different sizes (" + std::to_string(a.width()) +
                    " x " + std::to_string(a.height()) + " and " + std::to_string(b.width()) +
                    " x " + std::to_string(b.height()) + ").");
    if (a.empty())
        return 0.0;
    std::uint64_t total = 0;
    const int w = a.width();
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.row(y);
        const std::uint8_t* q = b.row(y);
        int x = 0;
#if VANTELLE_IMAGE_OPS_SSE2
        // Four pixels at a time: |p - q| per byte, alpha bytes masked out, summed by psadbw.
        const __m128i colour_bytes = _mm_set1_epi32(static_cast<int>(~alpha_word_mask));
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
            for (int c = 0; c < 3; ++c)
                total += static_cast<std::uint64_t>(
                    std::abs(int(p[std::size_t(x) * 4 + std::size_t(c)]) -
                             int(q[std::size_t(x) * 4 + std::size_t(c)])));
    }
    const double pixels = double(a.width()) * double(a.height());
    return double(total) / (3.0 * pixels);
}

} // namespace vantelle
