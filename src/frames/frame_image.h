#pragma once

#include "imaging/image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vantelle {

// A frame's picture kept in a form smaller than RGBA (a video's own planes, palette indices),
// turned into RGBA whenever someone reads its pixels.
class HeldPicture {
public:
    virtual ~HeldPicture() = default;
    // Writes every pixel of the RGBA picture into `out`, which already has the picture's size.
    virtual void write_rgba(Image& out) const = 0;
    // Bytes the held form takes.
    virtual std::size_t held_bytes() const = 0;
    // Whether visible_bounds answers without making the RGBA picture.
    virtual bool knows_visible_bounds() const { return false; }
    // As alpha_bounds(RGBA picture, region), where knows_visible_bounds().
    virtual std::optional<Box> visible_bounds(const Box& /*region*/) const { return std::nullopt; }
};

// RGBA pixels handed out for reading; they stay valid for as long as the pointer is kept.
using RgbaPixels = std::shared_ptr<const Image>;

class RgbaCache;

// One frame's picture, however it is held: as RGBA, or compactly with its RGBA made on demand
// and kept for a while in its source's cache. Copies share the held picture. Its pixels are read
// through pixels() or cached_pixels() alone, so that every read says how long it keeps them.
class FrameImage {
public:
    FrameImage() = default;
    // Held as RGBA; known to be opaque when every alpha is 255.
    FrameImage(Image image); // NOLINT(google-explicit-constructor): a picture is a frame image
    // Held as RGBA, known to be opaque without looking (a video's frames).
    static FrameImage opaque_rgba(Image image);
    // Held compactly; `size` is the RGBA picture's size. Pictures made from it are kept in
    // `cache`, or made afresh for every read without one.
    FrameImage(Size size, std::shared_ptr<const HeldPicture> held, bool opaque,
               std::shared_ptr<RgbaCache> cache = nullptr);

    FrameImage(const FrameImage& other);
    FrameImage(FrameImage&& other) noexcept;
    FrameImage& operator=(const FrameImage& other);
    FrameImage& operator=(FrameImage&& other) noexcept;
    ~FrameImage();

    int width() const { return size_.width; }
    int height() const { return size_.height; }
    Size size() const { return size_; }
    bool empty() const { return size_.width == 0 || size_.height == 0; }
    // Bytes of the RGBA picture, as Image::byte_size.
    std::size_t byte_size() const { return rgba_byte_count(size_.width, size_.height); }
    // Every alpha is 255, known without reading the pixels.
    bool opaque() const { return opaque_; }
    // Bytes this frame's own picture takes while held (shared with its copies).
    std::size_t held_bytes() const;
    // The compact form, or null when the picture is held as RGBA.
    const HeldPicture* held() const { return rgba_ ? nullptr : held_.get(); }
    // Whether the two share one held picture (a repeated frame).
    bool shares_picture_with(const FrameImage& other) const
    {
        return (rgba_ && rgba_ == other.rgba_) || (held_ && held_ == other.held_);
    }

    // The RGBA pixels, made if they are not at hand. Keep the pointer while reading. pixels()
    // suits a single pass over the frames (an export, a measurement remembered elsewhere): what
    // it makes goes when the pointer does, its buffer reused. cached_pixels() suits frames read
    // again soon (the preview, a crop drag): what it makes stays for a while.
    RgbaPixels pixels() const;
    RgbaPixels cached_pixels() const;

    friend bool operator==(const FrameImage& a, const FrameImage& b);
    friend bool operator==(const FrameImage& a, const Image& b);

private:
    Size size_;
    bool opaque_ = false;
    std::shared_ptr<const Image> rgba_;
    std::shared_ptr<const HeldPicture> held_;
    std::shared_ptr<RgbaCache> cache_;
    // Names this frame image's RGBA copy in the cache; 0 when it has none.
    std::uint64_t cache_key_ = 0;
};

// The part of the frame's `region` (which may reach past its edges) holding pixels that are not
// fully transparent, relative to the region's top-left corner, or no value when there is none.
// Equals alpha_bounds(frame pixels, region); an opaque frame answers without reading pixels.
std::optional<Box> visible_bounds_in(const FrameImage& image, const Box& region);

} // namespace vantelle
