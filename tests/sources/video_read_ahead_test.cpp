/*
 * Tests VideoReadAhead, which holds packets read from a video in decoding order and, as each is
 * taken, tells whether its picture may be skipped because a later packet read falls in the same
 * output tick. Packets are added with add and a PacketTiming, and drained with take, which returns
 * the packet and a skip flag. The decoded and damaged_picture calls report what the decoder
 * produced. Some of these reports turn skipping off for good, and skipping() names the first
 * reason.
 */
#include "sources/video_read_ahead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vantelle {
namespace {

// A packet with a time and a tick, and both flags set.
PacketTiming at(std::int64_t time, std::int64_t tick) { return {time, tick, true, true}; }

// The same as `at` with the last flag cleared, which the test treats as a picture flagged
// discarded or corrupt.
PacketTiming flagged(std::int64_t time, std::int64_t tick) { return {time, tick, true, false}; }

// A packet whose time is not usable; its time and tick are zero.
PacketTiming untimed() { return {0, 0, false, true}; }

using ReadAhead = VideoReadAhead<int>;

// Whether the decoder may skip each packet's picture, in the order the packets come back.
std::vector<bool> skippable(ReadAhead& read_ahead)
{
    // Drains the read-ahead in full, recording the skip flag of each packet in the order taken.
    std::vector<bool> skippable;
    for (int expected_packet = 0; !read_ahead.empty(); ++expected_packet) {
        const auto [packet, skip] = read_ahead.take();
        // Packets are added numbered 0, 1, 2..., so take must return them in that order.
        EXPECT_EQ(packet, expected_packet) << "packets are decoded in the order read";
        skippable.push_back(skip);
    }
    return skippable;
}

TEST(VideoReadAhead, SkipsAPictureOnlyWhereALaterOneReadFallsInItsTick)
{
    const struct {
        const char* name;
        std::vector<PacketTiming> packets; // in decoding order
        std::vector<bool> skippable;
    } rows[] = {
        {"a picture followed within its tick",
         {at(0, 0), at(1, 0), at(3, 1)},
         {true, false, false}},
        // Decoding order I0 P6 B2 B4: the B-frame at 2 is replaced by the one at 4, read after it.
        {"a B-frame replaced by one read after it",
         {at(0, 0), at(6, 2), at(2, 1), at(4, 1)},
         {false, false, true, false}},
        {"a later picture flagged discarded or corrupt", {at(0, 0), flagged(1, 0)}, {false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The constructor argument says whether the codec marks unreferenced pictures; true leaves
        // skipping possible.
        ReadAhead read_ahead(true);
        for (std::size_t i = 0; i < row.packets.size(); ++i)
            read_ahead.add(static_cast<int>(i), row.packets[i]);
        EXPECT_EQ(skippable(read_ahead), row.skippable);
        // None of these rows gives a reason to stop skipping.
        EXPECT_EQ(read_ahead.skipping(), Skipping::On);
    }
}

TEST(VideoReadAhead, EachReasonTurnsSkippingOffForGoodAndIsNamed)
{
    using Happening = void (*)(ReadAhead&);
    const struct {
        const char* name;
        bool codec_marks;
        Happening happen; // after two packets of one tick were read
        Skipping skipping;
    } rows[] = {
        {"pictures decoded in time order", true,
         [](ReadAhead& r) {
             r.decoded(0, true);
             r.decoded(1, true);
         },
         Skipping::On},
        {"a codec that does not mark unreferenced pictures", false, [](ReadAhead&) {},
         Skipping::CodecUnmarked},
        {"a packet without a usable time", true, [](ReadAhead& r) { r.add(2, untimed()); },
         Skipping::TimeGuessed},
        {"a damaged picture", true, [](ReadAhead& r) { r.damaged_picture(); },
         Skipping::DamagedPicture},
        {"a decoded picture without a timestamp", true,
         [](ReadAhead& r) { r.decoded(std::nullopt, true); }, Skipping::TimeGuessed},
        {"a decoded picture whose best guessed time is not its own", true,
         [](ReadAhead& r) { r.decoded(0, false); }, Skipping::TimeGuessed},
        {"a decoded picture no later than the one before", true,
         [](ReadAhead& r) {
             r.decoded(5, true);
             r.decoded(5, true);
         },
         Skipping::TimestampsOutOfOrder},
        {"a second reason after the first", true,
         [](ReadAhead& r) {
             r.damaged_picture();
             r.decoded(std::nullopt, true);
         },
         Skipping::DamagedPicture},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool on = row.skipping == Skipping::On;
        ReadAhead read_ahead(row.codec_marks);
        // Two packets in tick 0, so the first may be skipped while skipping is still on.
        read_ahead.add(0, at(0, 0));
        read_ahead.add(1, at(1, 0));
        row.happen(read_ahead);
        // The first packet's skip flag is true only when skipping is still on after the row's
        // event.
        EXPECT_EQ(read_ahead.take().second, on) << "the first picture is replaced in its tick";
        EXPECT_EQ(read_ahead.skipping(), row.skipping);

        // Plain packets and pictures after that leave skipping as it was.
        while (!read_ahead.empty())
            read_ahead.take();
        // A decoded time well after any earlier one, which is in order and leaves skipping as it
        // was.
        read_ahead.decoded(1000, true);
        read_ahead.add(3, at(1000, 50));
        // Another pair sharing one tick, which would make the first skippable if skipping were on.
        read_ahead.add(4, at(1001, 50));
        EXPECT_EQ(read_ahead.take().second, on);
        EXPECT_EQ(read_ahead.skipping(), row.skipping);
    }
}

} // namespace
} // namespace vantelle
