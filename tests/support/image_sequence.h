#pragma once

#include "imaging/image.h"

#include <filesystem>
#include <vector>

namespace vantelle::testing_support {

// A rendered sequence as a 3D program leaves it: frame1.png to frame12.png, whose names sort
// wrongly as text (frame10 before frame2). Every frame is 8 x 6 but frame5 (4 x 4) and frame9
// (10 x 2), so the frames are 10 x 6 and most are centred across, frame5 both ways. Each has a
// transparent left column, a half-transparent pixel and a colour of its own.
inline constexpr int SEQUENCE_FRAMES = 12;
inline constexpr Size SEQUENCE_FRAME_SIZE{10, 6};

// The picture of frame `number` (1 to 12), as written.
Image sequence_picture(int number);

// That picture centred on a SEQUENCE_FRAME_SIZE frame, as the sequence is loaded.
Image sequence_frame(int number);

// Writes the twelve files into `folder` and returns their paths in frame order.
std::vector<std::filesystem::path> write_image_sequence(const std::filesystem::path& folder);

} // namespace vantelle::testing_support
