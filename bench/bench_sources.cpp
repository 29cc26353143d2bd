/*
 * Builds the shared benchmark inputs once per process: two lists of synthetic 1920 x 1080 RGBA
 * frames, one opaque and one mostly untouched around a square, and a large multi-image GIF in the
 * temporary folder. Each public accessor keeps its result in a function-local static, so only the
 * first call pays the cost and later calls return the same object. The GIF is written under a
 * ".partial" name and renamed only after giflib closes it.
 */
#include "bench_sources.h"

#include <gif_lib.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace vantelle::bench {
namespace {

FramePtr make_frame(int index, bool opaque)
{
    Image image(WIDTH, HEIGHT);
    // The modulo keeps the 480-pixel square inside the frame while it drifts. For example, index
    // 499 gives x = 3493 % 1440 = 613 and y = 1497 % 600 = 297.
    const int square_x = (index * 7) % (WIDTH - 480);
    const int square_y = (index * 3) % (HEIGHT - 480);
    for (int y = 0; y < HEIGHT; ++y) {
        std::uint8_t* row = image.row(y);
        for (int x = 0; x < WIDTH; ++x) {
            const bool inside =
                x >= square_x && x < square_x + 480 && y >= square_y && y < square_y + 480;
            std::uint8_t* p = row + x * 4;
            // In sprite mode, pixels outside the square keep whatever the new Image holds; only
            // the square is written.
            if (opaque || inside) {
                // The cast wraps at 256, so the gradient repeats every 256 pixels and shifts by
                // one per frame.
                p[0] = static_cast<std::uint8_t>(x + index);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = inside ? 255 : 40;
                p[3] = 255;
            }
        }
    }
    return std::make_shared<const SourceFrame>(SourceFrame{std::move(image), 100, index});
}

FrameList make_frames(bool opaque)
{
    FrameList frames;
    for (int i = 0; i < FRAME_COUNT; ++i)
        frames.push_back(make_frame(i, opaque));
    return frames;
}

void put_image(GifFileType* gif, int left, int top, int width, int height, int seed)
{
    // Graphic control extension: 10/100 s delay, no transparency.
    const GifByteType control[4] = {0x04, 10, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    if (EGifPutImageDesc(gif, left, top, width, height, false, nullptr) == GIF_ERROR)
        throw std::runtime_error("cannot write GIF image");
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            line[static_cast<std::size_t>(x)] =
                static_cast<GifPixelType>((x / 8 + y / 8 + seed) & 255);
        EGifPutLine(gif, line.data(), width);
    }
}

std::filesystem::path write_big_gif()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "vantelle_bench_500x1920x1080.gif";
    // A finished file from an earlier run is reused by name, so the costly write happens at most
    // once.
    if (std::filesystem::exists(path))
        return path;
    // Writing under another name means an interrupted run never leaves a file that the exists()
    // check would accept.
    const std::filesystem::path partial = path.string() + ".partial";
    int error = 0;
    GifFileType* gif = EGifOpenFileName(partial.string().c_str(), false, &error);
    if (!gif)
        throw std::runtime_error("cannot create the benchmark GIF");
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[static_cast<std::size_t>(i)] = {static_cast<GifByteType>(i),
                                                static_cast<GifByteType>(255 - i),
                                                static_cast<GifByteType>(i / 2)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Requests GIF89 output, which the graphic control extension written by put_image needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, WIDTH, HEIGHT, 8, 0, map);
    GifFreeMapObject(map);
    put_image(gif, 0, 0, WIDTH, HEIGHT, 0);
    for (int i = 1; i < FRAME_COUNT; ++i)
        put_image(gif, (i * 11) % (WIDTH - 320), (i * 5) % (HEIGHT - 240), 320, 240, i);
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        throw std::runtime_error("cannot finish the benchmark GIF");
    std::filesystem::rename(partial, path);
    return path;
}

} // namespace

const FrameList& video_like_frames()
{
    // Static initialisation runs once, even if several threads call this, and builds all 500
    // frames on the first call.
    static const FrameList frames = make_frames(true);
    return frames;
}

const FrameList& sprite_frames()
{
    static const FrameList frames = make_frames(false);
    return frames;
}

const std::filesystem::path& big_gif()
{
    static const std::filesystem::path path = write_big_gif();
    return path;
}

} // namespace vantelle::bench
