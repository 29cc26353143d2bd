#include "sources/converter_pool.h"

#include "frames/source_frame.h"
#include "sources/video_loader.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"
#include "video_clip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace vantelle {
namespace {

using testing_support::DisplayTransform;
using testing_support::TempFolder;

// Frames of distinct gradients, so a picture converted through another frame's state (its size,
// its turned buffer) shows.
std::vector<Image> gradient_pictures(int count, int width, int height)
{
    std::vector<Image> pictures;
    for (int n = 0; n < count; ++n) {
        Image picture(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.set_pixel(x, y,
                                  Rgba{std::uint8_t((x * 7 + n * 40) % 256),
                                       std::uint8_t((y * 11 + n * 25) % 256),
                                       std::uint8_t((x * y + n * 60) % 256), 255});
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

TEST(ConverterPool, PicturesConvertedOnTwoThreadsAtOnceMatchThoseConvertedOneAtATime)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    // Kept 4:2:0 planes are converted when read; an odd width takes swscale's padded rows and a
    // turned clip the stored-size buffer, both per slot.
    const std::optional<DisplayTransform> transforms[] = {std::nullopt, DisplayTransform{90}};
    TempFolder folder;
    for (const auto& transform : transforms) {
        SCOPED_TRACE(transform ? "turned" : "as stored");
        const std::filesystem::path path = folder.path() / "clip.mov";
        testing_support::write_yuv420_clip(path, gradient_pictures(12, 37, 22), transform);
        FrameList frames;
        testing_support::keep_video(path, 5.0, 200, 500, frames);
        ASSERT_EQ(frames.size(), 12u);

        std::vector<Image> alone(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const HeldPicture* held = frames[i]->image.held();
            ASSERT_NE(held, nullptr) << "frame " << i << " is not kept in its planes";
            alone[i] = Image(frames[i]->image.size().width, frames[i]->image.size().height);
            held->write_rgba(alone[i]);
        }
        // Each thread converts every frame many times, the two in opposite orders, so their
        // conversions overlap and each meets the others' pictures.
        const auto mismatches = [&](bool backwards) {
            int wrong = 0;
            for (int round = 0; round < 20; ++round)
                for (std::size_t k = 0; k < frames.size(); ++k) {
                    const std::size_t i = backwards ? frames.size() - 1 - k : k;
                    Image image(alone[i].width(), alone[i].height());
                    frames[i]->image.held()->write_rgba(image);
                    wrong += image == alone[i] ? 0 : 1;
                }
            return wrong;
        };
        int wrong_backwards = 0;
        std::thread other([&] { wrong_backwards = mismatches(true); });
        const int wrong_forwards = mismatches(false);
        other.join();
        EXPECT_EQ(wrong_forwards, 0);
        EXPECT_EQ(wrong_backwards, 0);
    }
}

} // namespace
} // namespace vantelle
