#pragma once

#include "base/error.h"
#include "frames/source_frame.h"

#include <memory>

namespace vantelle {

// Thrown on reading the pixels of a frame whose picture was looked at while decoding and then let
// go: whoever decoded that way has to decode again to read them.
class PictureNotHeld : public Error {
public:
    PictureNotHeld();
};

// The picture of a frame that keeps only its record: it holds nothing, and reading it throws
// PictureNotHeld. Each call makes a distinct picture, so frames showing different pictures never
// count as repeats of one another.
std::shared_ptr<const HeldPicture> passed_picture();

} // namespace vantelle
