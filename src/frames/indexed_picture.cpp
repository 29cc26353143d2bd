#include "frames/indexed_picture.h"

#include "platform/cpu_features.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if (defined(__GNUC__) && defined(__x86_64__)) || (defined(_MSC_VER) && defined(_M_X64))
#include <immintrin.h>
#define VANTELLE_GATHER_AVX2 1
#if defined(__GNUC__)
#define VANTELLE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VANTELLE_TARGET_AVX2
#endif
#else
#define VANTELLE_GATHER_AVX2 0
#endif

namespace vantelle {
namespace {

#if VANTELLE_GATHER_AVX2
// Writes the palette entries of indices[0, n) as pixels, eight at a time; returns how many it
// wrote (a multiple of eight), leaving the rest to the caller.
VANTELLE_TARGET_AVX2 std::size_t expand_indices_avx2(const std::uint8_t* indices, std::size_t n,
                                                     const std::uint32_t* palette,
                                                     std::uint8_t* out)
{
    const auto* table = reinterpret_cast<const int*>(palette);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, indices + i, 8);
        const __m256i slots =
            _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4),
                            _mm256_i32gather_epi32(table, slots, 4));
    }
    return i;
}
#endif

// A picture of at most 256 colours: one index a pixel, row by row, into its palette of RGBA
// values as Image stores them.
class IndexedPicture final : public HeldPicture {
public:
    IndexedPicture(Size size, std::shared_ptr<std::uint8_t> indices,
                   std::vector<std::uint32_t> palette)
        : size_(size), indices_(std::move(indices)), palette_(std::move(palette))
    {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            std::uint8_t rgba[4];
            std::memcpy(rgba, &palette_[i], 4);
            visible_[i] = rgba[3] != 0;
            opaque_ = opaque_ && rgba[3] == 255;
        }
    }

    bool opaque() const { return opaque_; }

    // Whether this picture is `size` with these indices and palette.
    bool same_as(Size size, const std::vector<std::uint8_t>& indices,
                 const std::vector<std::uint32_t>& palette) const
    {
        return size_ == size && palette_ == palette &&
               std::memcmp(indices_.get(), indices.data(), indices.size()) == 0;
    }

    void write_rgba(Image& out) const override
    {
        std::uint8_t* target = out.data();
        const std::uint8_t* index = indices_.get();
        const std::size_t count = pixel_count();
        std::size_t done = 0;
#if VANTELLE_GATHER_AVX2
        // Indices only name entries of the palette, so every gathered read lies within it.
        if (cpu_has_avx2())
            done = expand_indices_avx2(index, count, palette_.data(), target);
#endif
        const std::uint32_t* palette = palette_.data();
        for (std::size_t i = done; i < count; ++i)
            std::memcpy(target + i * 4, palette + index[i], 4);
    }

    std::size_t held_bytes() const override
    {
        return pixel_count() + palette_.size() * sizeof(std::uint32_t);
    }

    bool knows_visible_bounds() const override { return true; }

    // The same box alpha_bounds finds in the RGBA picture, read from the indices: the top and
    // bottom rows with a visible pixel, then the rows between only as far as the edges found.
    std::optional<Box> visible_bounds(const Box& region) const override
    {
        const int x0 = std::max(region.left, 0), x1 = std::min(region.right, size_.width);
        const int y0 = std::max(region.top, 0), y1 = std::min(region.bottom, size_.height);
        if (x0 >= x1 || y0 >= y1)
            return std::nullopt;
        const auto row = [&](int y) {
            return indices_.get() + std::size_t(y) * std::size_t(size_.width);
        };
        const auto first_in = [&](const std::uint8_t* line, int from, int to) {
            for (int x = from; x < to; ++x)
                if (visible_[line[x]])
                    return x;
            return to;
        };
        const auto last_in = [&](const std::uint8_t* line, int from, int to) {
            for (int x = to - 1; x >= from; --x)
                if (visible_[line[x]])
                    return x;
            return from - 1;
        };
        int top = y0, left = x1;
        for (; top < y1; ++top) {
            left = first_in(row(top), x0, x1);
            if (left < x1)
                break;
        }
        if (top == y1)
            return std::nullopt;
        int bottom = y1 - 1, right = x0 - 1;
        for (; bottom >= top; --bottom) {
            right = last_in(row(bottom), x0, x1);
            if (right >= x0)
                break;
        }
        right = std::max(right, last_in(row(top), x0, x1));
        left = std::min(left, first_in(row(bottom), x0, x1));
        for (int y = top + 1; y < bottom; ++y) {
            left = first_in(row(y), x0, left);
            right = std::max(right, last_in(row(y), right + 1, x1));
        }
        return Box{left - region.left, top - region.top, right + 1 - region.left,
                   bottom + 1 - region.top};
    }

private:
    std::size_t pixel_count() const { return std::size_t(size_.width) * std::size_t(size_.height); }

    Size size_;
    std::shared_ptr<std::uint8_t> indices_;
    std::vector<std::uint32_t> palette_;
    std::array<bool, 256> visible_{};
    bool opaque_ = true;
};

// Finds each pixel's value in a small open-addressed table, filling `indices` and `palette`.
// False as soon as a 257th value turns up.
bool index_colours(const Image& canvas, std::vector<std::uint8_t>& indices,
                   std::vector<std::uint32_t>& palette)
{
    constexpr std::size_t SLOTS = 1024; // at most a quarter full
    std::array<std::uint32_t, SLOTS> keys{};
    std::array<std::int16_t, SLOTS> slots;
    slots.fill(-1);
    const std::size_t count = std::size_t(canvas.width()) * std::size_t(canvas.height());
    indices.resize(count);
    const std::uint8_t* pixel = canvas.data();
    std::uint32_t last_value = 0;
    std::uint8_t last_index = 0;
    bool have_last = false;
    for (std::size_t i = 0; i < count; ++i, pixel += 4) {
        std::uint32_t value;
        std::memcpy(&value, pixel, 4);
        if (!have_last || value != last_value) {
            std::size_t slot = (value * 2654435761u) >> 22;
            while (slots[slot] >= 0 && keys[slot] != value)
                slot = (slot + 1) % SLOTS;
            if (slots[slot] < 0) {
                if (palette.size() == 256)
                    return false;
                keys[slot] = value;
                slots[slot] = static_cast<std::int16_t>(palette.size());
                palette.push_back(value);
            }
            last_value = value;
            last_index = static_cast<std::uint8_t>(slots[slot]);
            have_last = true;
        }
        indices[i] = last_index;
    }
    return true;
}

} // namespace

FrameImage FrameCompactor::compact(const Image& canvas, const FrameImage* previous)
{
    palette_.clear();
    if (!index_colours(canvas, indices_, palette_))
        return FrameImage(canvas);
    if (previous) {
        const auto* before = dynamic_cast<const IndexedPicture*>(previous->held());
        if (before && before->same_as(canvas.size(), indices_, palette_))
            return *previous; // a copy shares the held picture
    }
    std::shared_ptr<std::uint8_t> held = arena_.allocate(indices_.size());
    std::memcpy(held.get(), indices_.data(), indices_.size());
    auto picture = std::make_shared<const IndexedPicture>(canvas.size(), std::move(held), palette_);
    const bool opaque = picture->opaque();
    return FrameImage(canvas.size(), std::move(picture), opaque, cache_);
}

} // namespace vantelle
