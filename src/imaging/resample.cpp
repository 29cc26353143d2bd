// Resampling after Pillow's ImagingResample: separable, the kernel widened by the reduction
// factor, pixel centres at (i + 0.5) * scale, weights normalised per output pixel.
#include "imaging/image_ops.h"

#include "base/error.h"
#include "base/parallel_for.h"
#include "imaging/pixel_words.h"
#include "imaging/resample_scratch.h"
#include "platform/cpu_features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if VANTELLE_IMAGE_OPS_SSE2 && (defined(__GNUC__) || defined(_MSC_VER))
#include <immintrin.h>
#define VANTELLE_RESAMPLE_AVX 1
#if defined(__GNUC__)
#define VANTELLE_TARGET_AVX __attribute__((target("avx")))
#define VANTELLE_TARGET_AVX2 __attribute__((target("avx2")))
#define VANTELLE_TARGET_AVX512 __attribute__((target("avx512f")))
#else
#define VANTELLE_TARGET_AVX
#define VANTELLE_TARGET_AVX2
#define VANTELLE_TARGET_AVX512
#endif
#else
#define VANTELLE_RESAMPLE_AVX 0
#endif

namespace vantelle {
namespace {

using pixel_words::load_word;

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
struct Coefficients {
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

struct CachedAxis {
    int in_size, out_size;
    ResampleFilter filter;
    std::shared_ptr<const Coefficients> weights;
};

// The floats of the row buffer a scratch keeps; larger buffers go back with their resize.
constexpr std::size_t KEPT_ROW_FLOATS = std::size_t(1) << 20; // 4 MiB

} // namespace

struct ResampleScratch::State {
    std::vector<CachedAxis> recent; // most recently used first
    std::unique_ptr<float[]> spare_rows;
};

ResampleScratch::ResampleScratch() : state_(std::make_unique<State>()) {}
ResampleScratch::~ResampleScratch() = default;

namespace {

// The weights of an axis, taken from the scratch's last few when it has them.
std::shared_ptr<const Coefficients>
axis_coefficients(int in_size, int out_size, ResampleFilter filter, ResampleScratch* scratch)
{
    constexpr std::size_t KEPT = 4;
    if (!scratch)
        return std::make_shared<const Coefficients>(make_coefficients(in_size, out_size, filter));
    std::vector<CachedAxis>& recent = scratch->state().recent;
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (recent[i].in_size == in_size && recent[i].out_size == out_size &&
            recent[i].filter == filter) {
            std::rotate(recent.begin(), recent.begin() + std::ptrdiff_t(i),
                        recent.begin() + std::ptrdiff_t(i) + 1);
            return recent.front().weights;
        }
    auto made = std::make_shared<const Coefficients>(make_coefficients(in_size, out_size, filter));
    if (recent.size() == KEPT)
        recent.pop_back();
    recent.insert(recent.begin(), CachedAxis{in_size, out_size, filter, made});
    return made;
}

// The buffer of one resize's filtered rows: the scratch's small one when it is given, its own
// otherwise.
class RowBuffer {
public:
    RowBuffer(std::size_t floats, ResampleScratch* scratch)
    {
        if (scratch && floats <= KEPT_ROW_FLOATS) {
            std::unique_ptr<float[]>& spare = scratch->state().spare_rows;
            if (!spare)
                spare.reset(new float[KEPT_ROW_FLOATS]);
            data_ = spare.get();
        } else {
            own_.reset(new float[floats]);
            data_ = own_.get();
        }
    }
    float* get() const { return data_; }

private:
    std::unique_ptr<float[]> own_;
    float* data_ = nullptr;
};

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
// Pixel x goes to dst[x * step].
void premultiply_row(const std::uint8_t* __restrict src, int width, float* __restrict dst,
                     std::size_t step = 4)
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
        _mm_storeu_ps(dst + std::size_t(x) * step, _mm_mul_ps(f, factor));
    }
#else
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* s = src + std::size_t(x) * 4;
        float* d = dst + std::size_t(x) * step;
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

#if VANTELLE_RESAMPLE_AVX
// premultiply_row on two rows at once into the interleaved layout filter_pair_horizontal reads.
// The products are whole numbers, so they come out as premultiply_row's.
VANTELLE_TARGET_AVX2 void premultiply_pair(const std::uint8_t* __restrict upper,
                                           const std::uint8_t* __restrict lower, int width,
                                           float* __restrict pair)
{
    const __m256 one_in_alpha = _mm256_set_ps(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    const __m256 colour_lanes = _mm256_castsi256_ps(_mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1));
    for (int x = 0; x < width; ++x) {
        const std::size_t at = std::size_t(x) * 4;
        const __m128i both = _mm_set_epi32(0, 0, static_cast<int>(load_word(lower + at)),
                                           static_cast<int>(load_word(upper + at)));
        const __m256 f = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(both));
        const __m256 alpha = _mm256_permute_ps(f, _MM_SHUFFLE(3, 3, 3, 3));
        const __m256 factor = _mm256_or_ps(_mm256_and_ps(alpha, colour_lanes), one_in_alpha);
        _mm256_storeu_ps(pair + std::size_t(x) * 8, _mm256_mul_ps(f, factor));
    }
}

// filter_row_horizontal on two rows at once, one in each half of 256-bit vectors: `pair` holds
// their premultiplied pixels interleaved (pixel x of the upper row at pair[x * 8], of the lower
// at pair[x * 8 + 4]). Each half does the very float operations of the SSE2 code, in the same
// order and without fused multiply-adds, so both rows come out as filtering them one by one.
VANTELLE_TARGET_AVX void filter_pair_horizontal(const float* __restrict pair, const Coefficients& k,
                                                int out_width, float* __restrict upper,
                                                float* __restrict lower)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 full = _mm256_set1_ps(255.0f);
    const __m256 colour_lanes = _mm256_castsi256_ps(_mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1));
    const __m256 top_factor =
        _mm256_set_ps(1.0f, 255.0f, 255.0f, 255.0f, 1.0f, 255.0f, 255.0f, 255.0f);
    for (int x = 0; x < out_width; ++x) {
        const float* w = k.weights.data() + std::size_t(x) * std::size_t(k.stride);
        const float* s = pair + std::size_t(k.first[std::size_t(x)]) * 8;
        const int n = k.count[std::size_t(x)];
        __m256 even = zero, odd = zero;
        int t = 0;
        for (; t + 1 < n; t += 2) {
            const float* p = s + std::size_t(t) * 8;
            even = _mm256_add_ps(even, _mm256_mul_ps(_mm256_set1_ps(w[t]), _mm256_loadu_ps(p)));
            odd =
                _mm256_add_ps(odd, _mm256_mul_ps(_mm256_set1_ps(w[t + 1]), _mm256_loadu_ps(p + 8)));
        }
        if (t < n)
            even = _mm256_add_ps(
                even, _mm256_mul_ps(_mm256_set1_ps(w[t]), _mm256_loadu_ps(s + std::size_t(t) * 8)));
        const __m256 v = _mm256_add_ps(even, odd);
        const __m256 alpha = _mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
        const __m256 scale = _mm256_div_ps(full, _mm256_max_ps(alpha, full));
        const __m256 kept_alpha = _mm256_min_ps(_mm256_max_ps(alpha, zero), full);
        const __m256 top = _mm256_mul_ps(kept_alpha, top_factor);
        __m256 out = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, scale), zero), top);
        out = _mm256_or_ps(_mm256_and_ps(colour_lanes, out),
                           _mm256_andnot_ps(colour_lanes, kept_alpha));
        _mm_storeu_ps(upper + std::size_t(x) * 4, _mm256_castps256_ps128(out));
        _mm_storeu_ps(lower + std::size_t(x) * 4, _mm256_extractf128_ps(out, 1));
    }
}
#endif

#if VANTELLE_RESAMPLE_AVX
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined fill inside its own AVX-512 intrinsics for an uninitialised value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// One pixel of each of four rows (row r in bytes 4r to 4r + 3 of `four`) premultiplied into
// quad[x * 16 + r * 4].
VANTELLE_TARGET_AVX512 inline void premultiply_four(__m128i four, int x, float* __restrict quad)
{
    const __m512 f = _mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(four));
    const __m512 alpha = _mm512_permute_ps(f, _MM_SHUFFLE(3, 3, 3, 3));
    // Colours times alpha, alpha times one.
    const __m512 factor = _mm512_mask_blend_ps(0x8888, alpha, _mm512_set1_ps(1.0f));
    _mm512_storeu_ps(quad + std::size_t(x) * 16, _mm512_mul_ps(f, factor));
}

// premultiply_row on four rows at once, pixel x of row r at quad[x * 16 + r * 4]. Four pixels
// of each row are loaded together and turned across, so each pixel costs no load of its own.
VANTELLE_TARGET_AVX512 void premultiply_quad(const std::uint8_t* const rows[4], int width,
                                             float* __restrict quad)
{
    int x = 0;
    for (; x + 3 < width; x += 4) {
        const std::size_t at = std::size_t(x) * 4;
        const auto load = [&](int r) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + at));
        };
        const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
        const __m128i low01 = _mm_unpacklo_epi32(r0, r1), low23 = _mm_unpacklo_epi32(r2, r3);
        const __m128i high01 = _mm_unpackhi_epi32(r0, r1), high23 = _mm_unpackhi_epi32(r2, r3);
        premultiply_four(_mm_unpacklo_epi64(low01, low23), x, quad);
        premultiply_four(_mm_unpackhi_epi64(low01, low23), x + 1, quad);
        premultiply_four(_mm_unpacklo_epi64(high01, high23), x + 2, quad);
        premultiply_four(_mm_unpackhi_epi64(high01, high23), x + 3, quad);
    }
    for (; x < width; ++x) {
        const std::size_t at = std::size_t(x) * 4;
        premultiply_four(_mm_set_epi32(static_cast<int>(load_word(rows[3] + at)),
                                       static_cast<int>(load_word(rows[2] + at)),
                                       static_cast<int>(load_word(rows[1] + at)),
                                       static_cast<int>(load_word(rows[0] + at))),
                         x, quad);
    }
}

// filter_pair_horizontal on four rows at once, one in each quarter of 512-bit vectors, the
// same float operations in the same order.
VANTELLE_TARGET_AVX512 void filter_quad_horizontal(const float* __restrict quad,
                                                   const Coefficients& k, int out_width,
                                                   float* const out[4])
{
    const __m512 zero = _mm512_setzero_ps();
    const __m512 full = _mm512_set1_ps(255.0f);
    const __m512 top_factor =
        _mm512_set_ps(1.0f, 255.0f, 255.0f, 255.0f, 1.0f, 255.0f, 255.0f, 255.0f, 1.0f, 255.0f,
                      255.0f, 255.0f, 1.0f, 255.0f, 255.0f, 255.0f);
    for (int x = 0; x < out_width; ++x) {
        const float* w = k.weights.data() + std::size_t(x) * std::size_t(k.stride);
        const float* s = quad + std::size_t(k.first[std::size_t(x)]) * 16;
        const int n = k.count[std::size_t(x)];
        __m512 even = zero, odd = zero;
        int t = 0;
        for (; t + 1 < n; t += 2) {
            const float* p = s + std::size_t(t) * 16;
            even = _mm512_add_ps(even, _mm512_mul_ps(_mm512_set1_ps(w[t]), _mm512_loadu_ps(p)));
            odd = _mm512_add_ps(odd,
                                _mm512_mul_ps(_mm512_set1_ps(w[t + 1]), _mm512_loadu_ps(p + 16)));
        }
        if (t < n)
            even = _mm512_add_ps(even, _mm512_mul_ps(_mm512_set1_ps(w[t]),
                                                     _mm512_loadu_ps(s + std::size_t(t) * 16)));
        const __m512 v = _mm512_add_ps(even, odd);
        const __m512 alpha = _mm512_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3));
        const __m512 scale = _mm512_div_ps(full, _mm512_max_ps(alpha, full));
        const __m512 kept_alpha = _mm512_min_ps(_mm512_max_ps(alpha, zero), full);
        const __m512 top = _mm512_mul_ps(kept_alpha, top_factor);
        __m512 result = _mm512_min_ps(_mm512_max_ps(_mm512_mul_ps(v, scale), zero), top);
        result = _mm512_mask_blend_ps(0x8888, result, kept_alpha);
        const std::size_t at = std::size_t(x) * 4;
        _mm_storeu_ps(out[0] + at, _mm512_extractf32x4_ps(result, 0));
        _mm_storeu_ps(out[1] + at, _mm512_extractf32x4_ps(result, 1));
        _mm_storeu_ps(out[2] + at, _mm512_extractf32x4_ps(result, 2));
        _mm_storeu_ps(out[3] + at, _mm512_extractf32x4_ps(result, 3));
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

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

namespace {

void require_positive_target(int width, int height)
{
    if (width < 1 || height < 1)
        throw Error("Cannot resize a picture to " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels.");
}

} // namespace

Image resize(const Image& image, int width, int height, ResampleFilter filter,
             ResampleScratch* scratch)
{
    require_positive_target(width, height);
    if (image.empty())
        return Image(width, height);
    if (image.width() == width && image.height() == height)
        return image;
    return resize_region(image, Box{0, 0, image.width(), image.height()}, width, height, filter,
                         scratch);
}

Image resize_region(const Image& image, const Box& region, int width, int height,
                    ResampleFilter filter, ResampleScratch* scratch)
{
    require_positive_target(width, height);
    if (region.left < 0 || region.top < 0 || region.right > image.width() ||
        region.bottom > image.height() || region.width() <= 0 || region.height() <= 0)
        throw Error("The region to resize lies outside the picture.");
    if (region.width() == width && region.height() == height)
        return crop(image, region);

    const int in_w = region.width();
    const int in_h = region.height();
    const std::size_t skipped_bytes = std::size_t(region.left) * 4;
    const auto source_row = [&](int y) { return image.row(region.top + y) + skipped_bytes; };
    const bool horizontal = width != in_w;
    const bool vertical = height != in_h;

    // Pass 1: every source row, premultiplied and (when the width changes) filtered along x.
    // When only the height changes the vertical pass reads the premultiplied source rows.
    const std::shared_ptr<const Coefficients> kx_held =
        horizontal ? axis_coefficients(in_w, width, filter, scratch)
                   : std::make_shared<const Coefficients>();
    const Coefficients& kx = *kx_held;
    // Every element is written by pass 1, so the buffer is left uninitialised.
    const std::size_t row_floats = std::size_t(width) * 4;
    const std::size_t floats = rgba_byte_count(width, in_h);
    std::optional<RowBuffer> rows;
    try {
        if (floats > std::numeric_limits<std::size_t>::max() / sizeof(float))
            throw std::bad_alloc();
        rows.emplace(floats, scratch);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to resize a picture of " + std::to_string(in_w) + " x " +
                    std::to_string(in_h) + " pixels to " + std::to_string(width) + " x " +
                    std::to_string(height) + ".");
    }
    {
        const double work = horizontal ? double(width) * in_h * kx.stride : double(in_w) * in_h;
        for_row_blocks(in_h, work, [&](int begin, int end) {
            int y = begin;
#if VANTELLE_RESAMPLE_AVX
            if (horizontal && cpu_has_avx512()) {
                std::vector<float> quad(std::size_t(in_w) * 16);
                for (; y + 3 < end; y += 4) {
                    const std::uint8_t* const sources[4] = {source_row(y), source_row(y + 1),
                                                            source_row(y + 2), source_row(y + 3)};
                    float* const targets[4] = {rows->get() + std::size_t(y) * row_floats,
                                               rows->get() + std::size_t(y + 1) * row_floats,
                                               rows->get() + std::size_t(y + 2) * row_floats,
                                               rows->get() + std::size_t(y + 3) * row_floats};
                    premultiply_quad(sources, in_w, quad.data());
                    filter_quad_horizontal(quad.data(), kx, width, targets);
                }
            }
            if (horizontal && cpu_has_avx()) {
                std::vector<float> pair(std::size_t(in_w) * 8);
                const bool avx2 = cpu_has_avx2();
                for (; y + 1 < end; y += 2) {
                    if (avx2) {
                        premultiply_pair(source_row(y), source_row(y + 1), in_w, pair.data());
                    } else {
                        premultiply_row(source_row(y), in_w, pair.data(), 8);
                        premultiply_row(source_row(y + 1), in_w, pair.data() + 4, 8);
                    }
                    filter_pair_horizontal(pair.data(), kx, width,
                                           rows->get() + std::size_t(y) * row_floats,
                                           rows->get() + std::size_t(y + 1) * row_floats);
                }
            }
#endif
            std::vector<float> scratch(horizontal && y < end ? std::size_t(in_w) * 4 : 0);
            for (; y < end; ++y) {
                float* out = rows->get() + std::size_t(y) * row_floats;
                if (horizontal) {
                    premultiply_row(source_row(y), in_w, scratch.data());
                    filter_row_horizontal(scratch.data(), kx, width, out);
                } else {
                    premultiply_row(source_row(y), in_w, out);
                }
            }
        });
    }

    Image result(width, height);
    if (!vertical) {
        for_row_blocks(height, double(width) * height, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                unpremultiply_row(rows->get() + std::size_t(y) * row_floats, width, result.row(y));
        });
        return result;
    }

    // Pass 2: filtered along y, row by row, then back to straight alpha.
    const std::shared_ptr<const Coefficients> ky_held =
        axis_coefficients(in_h, height, filter, scratch);
    const Coefficients& ky = *ky_held;
    for_row_blocks(height, double(width) * height * ky.stride, [&](int begin, int end) {
        std::vector<float> acc(row_floats);
        for (int y = begin; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float* w = ky.weights.data() + std::size_t(y) * std::size_t(ky.stride);
            const int first = ky.first[std::size_t(y)];
            const int n = ky.count[std::size_t(y)];
            for (int t = 0; t < n; ++t)
                accumulate_row(acc.data(), rows->get() + std::size_t(first + t) * row_floats, w[t],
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

} // namespace vantelle
