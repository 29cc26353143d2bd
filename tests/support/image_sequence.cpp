/*
 * Makes the sequence's pictures, the frames a load should produce from them, and the files on
 * disk. sequence_frame and write_image_sequence both build on sequence_picture, so the written
 * files and the expected frames come from one source.
 */
#include "support/image_sequence.h"

#include "imaging/png_io.h"

#include <string>

namespace vantelle::testing_support {

Image sequence_picture(int number)
{
    const Size size = number == 5 ? Size{4, 4} : (number == 9 ? Size{10, 2} : Size{8, 6});
    Image picture(size.width, size.height);
    // level is number * 20; for example, frame 12 gives red 240 and green 15, which stays within a
    // byte.
    const auto level = static_cast<std::uint8_t>(number * 20);
    for (int y = 0; y < size.height; ++y)
        for (int x = 1; x < size.width; ++x)
            picture.set_pixel(x, y, {level, static_cast<std::uint8_t>(255 - level), 7, 255});
    // Pixel (1,0), already drawn, is overwritten with alpha 128.
    picture.set_pixel(1, 0, {level, 0, 0, 128});
    return picture;
}

Image sequence_frame(int number)
{
    const Image picture = sequence_picture(number);
    Image frame(SEQUENCE_FRAME_SIZE.width, SEQUENCE_FRAME_SIZE.height);
    // Integer halving gives frame 9 (10 x 2) left 0 and top 2, frame 5 left 3 and top 1, and the 8
    // x 6 frames left 1 and top 0.
    const int left = (frame.width() - picture.width()) / 2;
    const int top = (frame.height() - picture.height()) / 2;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            frame.set_pixel(left + x, top + y, picture.pixel(x, y));
    return frame;
}

std::vector<std::filesystem::path> write_image_sequence(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> files;
    for (int number = 1; number <= SEQUENCE_FRAMES; ++number) {
        files.push_back(folder / ("frame" + std::to_string(number) + ".png"));
        write_png(sequence_picture(number), files.back());
    }
    return files;
}

} // namespace vantelle::testing_support
