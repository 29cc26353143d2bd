#include "frames/keeping_sink.h"
#include "frames/passed_picture.h"
#include "frames/passing_sink.h"
#include "frames/rgba_cache.h"

#include "base/error.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::solid_image;

// Pictures large enough that the keeping sink compacts them on a thread of its own, each of one
// colour so that a picture shown late or overwritten shows.
Image numbered_picture(int n)
{
    return solid_image(300, 300, {std::uint8_t(n * 40), 20, 200, 255});
}

// A picture held in a form of its own, as a video's planes are, read only on demand.
class ReadOnDemand final : public HeldPicture {
public:
    explicit ReadOnDemand(Image picture) : picture_(std::move(picture)) {}
    void write_rgba(Image& out) const override { out = picture_; }
    std::size_t held_bytes() const override { return picture_.byte_size(); }

private:
    Image picture_;
};

FrameImage held_form(Image picture, const std::shared_ptr<RgbaCache>& cache)
{
    const Size size = picture.size();
    return FrameImage(size, std::make_shared<const ReadOnDemand>(std::move(picture)), true, cache);
}

TEST(KeepingSink, KeepsEveryFrameInOrderWithItsPlaceDurationAndProgress)
{
    std::vector<std::pair<int, int>> steps;
    const TaskToken task([&](const TaskStep& step) { steps.emplace_back(step.done, step.total); });
    FrameList frames;
    const std::shared_ptr<RgbaCache> cache = RgbaCache::make();
    KeepingSink sink("clip", frames, task, {}, cache);
    sink.expect(4);
    Image canvas = numbered_picture(0);
    EXPECT_EQ(sink.add_picture(canvas, 40, false), SinkReply::More);
    canvas = numbered_picture(1); // the decoder draws on while the last picture is compacted
    EXPECT_EQ(sink.add_picture(canvas, 50, false), SinkReply::More);
    EXPECT_EQ(sink.add_frame(held_form(numbered_picture(2), cache), 60), SinkReply::More);
    EXPECT_EQ(sink.add_repeat(70), SinkReply::More);
    sink.finish();

    ASSERT_EQ(frames.size(), 4u);
    const int shown[] = {0, 1, 2, 2};
    const int durations[] = {40, 50, 60, 70};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(describe_difference(numbered_picture(shown[i]), *frames[i]->image.pixels()), "");
        EXPECT_EQ(frames[i]->duration_ms, durations[i]);
        EXPECT_EQ(frames[i]->original_index, i);
    }
    EXPECT_TRUE(frames[3]->image.shares_picture_with(frames[2]->image));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_FALSE(sink.refused());
}

TEST(KeepingSink, RefusesAFrameBeyondItsBudgetNamingIt)
{
    FrameList frames;
    KeepingSink sink("clip.webp", frames, TaskToken::unattended(), FrameBudget{1000}, nullptr);
    sink.make_room({10, 10}, 400);
    sink.add_picture(solid_image(10, 10, {1, 2, 3, 255}), 100, false);
    try {
        sink.make_room({10, 10}, 990); // on top of what the first frame holds
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("clip.webp: frame 2 of 10 x 10 pixels"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PassingSink, ShowsEachPictureOnceInOrderAndKeepsOnlyRecords)
{
    std::vector<Image> seen;
    std::vector<int> places;
    FrameList frames;
    PassingSink sink("clip", frames,
                     [&](const SourceFrame& frame, const Image& picture, int expected) {
                         EXPECT_EQ(expected, 5);
                         seen.push_back(picture);
                         places.push_back(frame.original_index);
                         return true;
                     },
                     TaskToken::unattended(), {});
    sink.expect(5);
    Image canvas = numbered_picture(0);
    sink.add_picture(canvas, 100, false);
    canvas = numbered_picture(1);
    sink.add_picture(canvas, 100, false);
    // The decoder's canvas changes right after it is handed over: what is shown is a copy.
    canvas = numbered_picture(2);
    sink.add_picture(canvas, 100, false);
    canvas = numbered_picture(9);
    sink.add_frame(held_form(numbered_picture(3), sink.cache()), 100);
    sink.add_repeat(100);
    sink.finish();

    const int shown[] = {0, 1, 2, 3, 3};
    ASSERT_EQ(seen.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(describe_difference(numbered_picture(shown[i]), seen[i]), "") << "frame " << i;
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_TRUE(frames[0]->image.opaque());
    EXPECT_EQ(frames[3]->image.held_bytes(), 0u);
    EXPECT_THROW((void)frames[3]->image.pixels(), PictureNotHeld);
}

TEST(PassingSink, ARefusalEndsTheDecodeWithoutAnError)
{
    int shown = 0;
    FrameList frames;
    PassingSink sink("clip", frames,
                     [&](const SourceFrame&, const Image& picture, int) {
                         ++shown;
                         return picture.pixel(0, 0).a ==
                                255; // transparent pictures cannot be served
                     },
                     TaskToken::unattended(), {});
    EXPECT_EQ(sink.add_picture(solid_image(4, 4, {0, 0, 0, 255}), 100, false), SinkReply::More);
    // Shown on the sink's own thread: the refusal may come with this reply or the next.
    sink.add_picture(solid_image(4, 4, {0, 0, 0, 0}), 100, false);
    sink.finish();
    EXPECT_TRUE(sink.refused());
    EXPECT_EQ(sink.add_picture(solid_image(4, 4, {0, 0, 0, 255}), 100, false), SinkReply::Stop);
    sink.finish();
    EXPECT_EQ(shown, 2);
}

} // namespace
} // namespace vantelle
