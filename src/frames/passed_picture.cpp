/*
 * Defines the empty picture given to frame records that keep no pixels: it reports zero held bytes
 * and throws PictureNotHeld whenever it is read.
 */
#include "frames/passed_picture.h"

namespace vantelle {
namespace {

class PassedPicture final : public HeldPicture {
public:
    void write_rgba(Image&) const override { throw PictureNotHeld(); }
    std::size_t held_bytes() const override { return 0; }
};

} // namespace

PictureNotHeld::PictureNotHeld()
    : Error("This frame's picture was not kept after decoding; the source must be loaded again.")
{
}

std::shared_ptr<const HeldPicture> passed_picture() { return std::make_shared<PassedPicture>(); }

} // namespace vantelle
