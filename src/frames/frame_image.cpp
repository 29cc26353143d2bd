/*
 * Holds a frame's picture either as a shared RGBA image or as a compact HeldPicture whose RGBA
 * form is made on read, optionally through an RgbaCache. Each instance with a cache owns one
 * nonzero key into it. Copies take a new key, moves hand the key over and leave 0, and assignment
 * and destruction forget the key they drop. Equality and visible_bounds_in skip converting pixels
 * where sharing or opacity already give the answer.
 */
#include "frames/frame_image.h"

#include "frames/rgba_cache.h"
#include "imaging/image_ops.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vantelle {
FrameImage::FrameImage(Image image)
    : size_(image.size()), opaque_(every_alpha_opaque(image)),
      rgba_(std::make_shared<const Image>(std::move(image)))
{
}

FrameImage FrameImage::opaque_rgba(Image image)
{
    FrameImage made;
    made.size_ = image.size();
    made.opaque_ = true;
    made.rgba_ = std::make_shared<const Image>(std::move(image));
    return made;
}

FrameImage::FrameImage(Size size, std::shared_ptr<const HeldPicture> held, bool opaque,
                       std::shared_ptr<RgbaCache> cache)
    : size_(size), opaque_(opaque), held_(std::move(held)), cache_(std::move(cache)),
      cache_key_(cache_ ? cache_->new_key() : 0)
{
}

// A copy shares the held picture but gets its own key: the two are separate frames to everyone
// reading them, and each one's RGBA copy goes when it does.
FrameImage::FrameImage(const FrameImage& other)
    : size_(other.size_), opaque_(other.opaque_), rgba_(other.rgba_), held_(other.held_),
      cache_(other.cache_), cache_key_(other.cache_ ? other.cache_->new_key() : 0)
{
}

// Zeroing the moved-from key stops its destructor from forgetting the entry this object now owns.
FrameImage::FrameImage(FrameImage&& other) noexcept
    : size_(other.size_), opaque_(other.opaque_), rgba_(std::move(other.rgba_)),
      held_(std::move(other.held_)), cache_(std::move(other.cache_)),
      cache_key_(std::exchange(other.cache_key_, 0))
{
}

FrameImage& FrameImage::operator=(const FrameImage& other)
{
    // The temporary copy takes a fresh key and is then moved in, which leaves it nothing to
    // forget.
    if (this != &other)
        *this = FrameImage(other);
    return *this;
}

FrameImage& FrameImage::operator=(FrameImage&& other) noexcept
{
    if (this != &other) {
        // The old key is forgotten before the new one is taken, so no cache entry is left without
        // an owner.
        if (cache_key_ != 0)
            cache_->forget(cache_key_);
        size_ = other.size_;
        opaque_ = other.opaque_;
        rgba_ = std::move(other.rgba_);
        held_ = std::move(other.held_);
        cache_ = std::move(other.cache_);
        cache_key_ = std::exchange(other.cache_key_, 0);
    }
    return *this;
}

FrameImage::~FrameImage()
{
    if (cache_key_ != 0)
        cache_->forget(cache_key_);
}

std::size_t FrameImage::held_bytes() const
{
    if (rgba_)
        return rgba_->byte_size();
    return held_ ? held_->held_bytes() : 0;
}

RgbaPixels FrameImage::pixels() const
{
    if (rgba_)
        return rgba_;
    if (!held_) {
        static const RgbaPixels nothing = std::make_shared<const Image>();
        return nothing;
    }
    if (!cache_) {
        // Without a cache, every call converts afresh into a new image, freed when the caller
        // drops the pointer.
        auto made = std::make_shared<Image>(size_.width, size_.height);
        held_->write_rgba(*made);
        return made;
    }
    return cache_->get(cache_key_, size_, *held_, false);
}

RgbaPixels FrameImage::cached_pixels() const
{
    // RGBA, empty and uncached frames have nothing to keep, so they read as pixels() does.
    if (rgba_ || !held_ || !cache_)
        return pixels();
    return cache_->get(cache_key_, size_, *held_, true);
}

bool operator==(const FrameImage& a, const FrameImage& b)
{
    if (a.size_ != b.size_)
        return false;
    // A shared picture is equal without converting; only otherwise are both made into RGBA.
    if (a.shares_picture_with(b))
        return true;
    return *a.pixels() == *b.pixels();
}

bool operator==(const FrameImage& a, const Image& b)
{
    return a.size() == b.size() && *a.pixels() == b;
}

std::optional<Box> visible_bounds_in(const FrameImage& image, const Box& region)
{
    const auto side_fits = [](std::int64_t low, std::int64_t high) {
        return high - low <= std::numeric_limits<int>::max();
    };
    // Regions whose sides an int cannot hold are refused where pixels are read, so they go there.
    if (!side_fits(region.left, region.right) || !side_fits(region.top, region.bottom))
        return alpha_bounds(*image.pixels(), region);
    if (!image.opaque()) {
        const HeldPicture* held = image.held();
        if (held && held->knows_visible_bounds())
            return held->visible_bounds(region);
        return alpha_bounds(*image.pixels(), region);
    }
    // Every pixel of an opaque frame is visible, so the answer is the region clipped to the image.
    // For example, region (-10,-5)-(50,40) on a 32x32 frame gives (10,5)-(42,37).
    const Box inside{std::max(region.left, 0), std::max(region.top, 0),
                     std::min(region.right, image.width()),
                     std::min(region.bottom, image.height())};
    if (inside.width() <= 0 || inside.height() <= 0)
        return std::nullopt;
    return Box{inside.left - region.left, inside.top - region.top, inside.right - region.left,
               inside.bottom - region.top};
}

} // namespace vantelle
