/*
 * Builds pictures for tests and reports how two pictures differ. image_from_art turns rows of
 * characters into an Image, one pixel per character. solid_image fills a picture with one colour.
 * describe_difference turns a mismatch into a short message for a failed check.
 */
#include "support/image_art.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace vantelle::testing_support {

Image image_from_art(std::initializer_list<const char*> rows)
{
    const int height = static_cast<int>(rows.size());
    // Width comes from the first row, and no rows gives a 0 x 0 image. Every later row must match
    // that width, so {"..", "#"} throws on its second row.
    const int width = height == 0 ? 0 : static_cast<int>(std::strlen(*rows.begin()));
    Image image(width, height);
    int y = 0;
    for (const char* row : rows) {
        if (static_cast<int>(std::strlen(row)) != width)
            throw std::invalid_argument("ragged picture art");
        for (int x = 0; x < width; ++x) {
            Rgba c;
            switch (row[x]) {
            case '.': c = {0, 0, 0, 0}; break;
            case '#': c = {255, 255, 255, 255}; break;
            case 'r': c = {255, 0, 0, 255}; break;
            case 'g': c = {0, 255, 0, 255}; break;
            case 'b': c = {0, 0, 255, 255}; break;
            case 'k': c = {0, 0, 0, 255}; break;
            case 'h': c = {255, 255, 255, 128}; break;
            // Any character outside the seven listed throws, so a typo in the art fails rather
            // than drawing some colour.
            default: throw std::invalid_argument("unknown picture art character");
            }
            image.set_pixel(x, y, c);
        }
        ++y;
    }
    return image;
}

Image solid_image(int width, int height, Rgba colour)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set_pixel(x, y, colour);
    return image;
}

std::string describe_difference(const Image& expected, const Image& actual)
{
    std::ostringstream out;
    // A size mismatch is reported alone, actual size first, because pixels cannot be paired.
    if (expected.size() != actual.size()) {
        out << "size " << actual.width() << "x" << actual.height() << ", expected "
            << expected.width() << "x" << expected.height();
        return out.str();
    }
    int shown = 0;
    // Scans row by row and stops after five differing pixels. Both loops test `shown`, so the
    // outer one ends too. Equal pictures leave the text empty.
    for (int y = 0; y < expected.height() && shown < 5; ++y)
        for (int x = 0; x < expected.width() && shown < 5; ++x) {
            const Rgba e = expected.pixel(x, y), a = actual.pixel(x, y);
            if (e != a) {
                // Channels are cast to int so the stream prints numbers rather than characters.
                out << "(" << x << "," << y << "): got " << int(a.r) << "," << int(a.g) << ","
                    << int(a.b) << "," << int(a.a) << " expected " << int(e.r) << "," << int(e.g)
                    << "," << int(e.b) << "," << int(e.a) << "; ";
                ++shown;
            }
        }
    return out.str();
}

} // namespace vantelle::testing_support
