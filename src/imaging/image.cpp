/*
 * Allocates an Image's zeroed pixel buffer after checking its size, turning allocation failures
 * into Error with the requested size in the message.
 */
#include "imaging/image.h"

#include "base/error.h"

#include <limits>
#include <new>
#include <string>

namespace vantelle {

std::size_t rgba_byte_count(int width, int height)
{
    const std::size_t w = static_cast<std::size_t>(width);
    const std::size_t h = static_cast<std::size_t>(height);
    const std::size_t max = std::numeric_limits<std::size_t>::max();
    // Checking h against max / 4 / w detects the overflow of w * h * 4 without performing it; the
    // w != 0 guard avoids dividing by zero, and a zero side gives 0 bytes.
    if (w != 0 && h > max / 4 / w)
        return max;
    return w * h * 4;
}

Image::Image(int width, int height)
{
    if (width < 0 || height < 0)
        throw Error("Invalid picture size " + std::to_string(width) + " x " +
                    std::to_string(height) + ".");
    try {
        // An overflowing size yields SIZE_MAX bytes, which assign cannot satisfy, so it throws
        // length_error or bad_alloc, both caught below.
        pixels_.assign(rgba_byte_count(width, height), 0);
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels.");
    } catch (const std::length_error&) {
        throw Error("Not enough memory for a picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels.");
    }
    width_ = width;
    height_ = height;
}

} // namespace vantelle
