#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantelle {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Box&, const Box&) = default;
};

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// An 8-bit RGBA picture stored row by row without padding (straight, not premultiplied, alpha).
class Image {
public:
    Image() = default;
    // A fully transparent picture. Throws Error when the size is negative or cannot be held.
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {width_, height_}; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t byte_size() const { return pixels_.size(); }

    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(width_) * 4; }
    const std::uint8_t* row(int y) const
    {
        return pixels_.data() + std::size_t(y) * std::size_t(width_) * 4;
    }

    Rgba pixel(int x, int y) const
    {
        const std::uint8_t* p = row(y) + std::size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    void set_pixel(int x, int y, Rgba c)
    {
        std::uint8_t* p = row(y) + std::size_t(x) * 4;
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }

    friend bool operator==(const Image&, const Image&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// Bytes an RGBA picture of this size needs, or SIZE_MAX when the product overflows.
std::size_t rgba_byte_count(int width, int height);

} // namespace vantelle
