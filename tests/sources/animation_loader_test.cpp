// The WebP and APNG loaders: frames composed as the files say, with their alpha and durations.
#include "sources/apng_loader.h"
#include "sources/webp_loader.h"

#include "base/error.h"
#include "frames/frame_memory.h"
#include "imaging/png_io.h"
#include "support/animation_files.h"
#include "support/frame_sinks.h"
#include "support/image_art.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::AnimationFrame;
using testing_support::image_from_art;
using testing_support::make_apng;
using testing_support::make_webp;
using testing_support::PngColours;
using testing_support::TempFolder;

using Decode = std::function<void(const fs::path&, FrameList&, const TaskToken&, FrameBudget)>;
using DecodePassing = std::function<void(const fs::path&, FrameList&, testing_support::FrameWatcher,
                                         const TaskToken&)>;

// Each wrapper gives one loader the shared Decode shape, so one table can drive the WebP and APNG
// loaders alike.
const Decode DECODE_WEBP = [](const fs::path& p, FrameList& f, const TaskToken& t, FrameBudget b) {
    testing_support::keep_webp(p, f, t, b);
};
const Decode DECODE_APNG = [](const fs::path& p, FrameList& f, const TaskToken& t, FrameBudget b) {
    testing_support::keep_apng(p, f, t, b);
};

// Writes the bytes unchanged, in binary mode, under the temporary folder and returns the path. The
// file name then appears in the loaders' error text.
fs::path write_file(const TempFolder& folder, const std::string& name, const std::string& bytes)
{
    const fs::path path = folder.path() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// Channels may differ by one where a half-transparent pixel was blended (each library rounds
// its own way); fully transparent pixels match whatever colour they hold.
::testing::AssertionResult pictures_match(const Image& expected, const Image& got)
{
    if (expected.size() != got.size())
        return ::testing::AssertionFailure() << "size differs";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const Rgba e = expected.pixel(x, y), g = got.pixel(x, y);
            // A pixel that is transparent in both pictures is skipped, since its colour cannot be
            // seen.
            if (e.a == 0 && g.a == 0)
                continue;
            // Each row pairs an expected channel with the decoded one; a difference of 2 or more
            // fails.
            const int channels[4][2] = {{e.r, g.r}, {e.g, g.g}, {e.b, g.b}, {e.a, g.a}};
            for (const auto& c : channels)
                if (std::abs(c[0] - c[1]) > 1)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << int(g.r) << "," << int(g.g)
                           << "," << int(g.b) << "," << int(g.a) << ", expected " << int(e.r) << ","
                           << int(e.g) << "," << int(e.b) << "," << int(e.a);
        }
    return ::testing::AssertionSuccess();
}

// Red on the left half over a transparent right half; then a half-transparent white strip
// blended over the red and cleared after it is shown; then green replacing a corner, transparent
// pixel included; for an APNG that last area is put back and blue drawn beside it.
std::vector<AnimationFrame> blended_frames(bool with_restore)
{
    // Read against the canvases below, the three flags mean blending over the canvas, clearing the
    // area after showing it and restoring it after showing it. Frame 3 sits at (0, 2) and frame 4
    // at (2, 0).
    std::vector<AnimationFrame> frames = {
        {image_from_art({"rr..", "rr..", "rr..", "rr.."}), 0, 0, 100, false, false, false},
        {image_from_art({"hh", ".."}), 0, 0, 50, true, true, false},
        {image_from_art({".g", "gg"}), 0, 2, 250, false, false, with_restore},
    };
    if (with_restore)
        frames.push_back({image_from_art({"bb", "bb"}), 2, 0, 120, false, false, false});
    return frames;
}

std::vector<Image> expected_canvases(bool with_restore)
{
    Image blended = image_from_art({"rr..", "rr..", "rr..", "rr.."});
    for (int x = 0; x < 2; ++x)
        blended.set_pixel(x, 0, {255, 128, 128, 255}); // white at 128 over red
    std::vector<Image> canvases = {image_from_art({"rr..", "rr..", "rr..", "rr.."}), blended,
                                   image_from_art({"....", "....", ".g..", "gg.."})};
    if (with_restore)
        canvases.push_back(image_from_art({"..bb", "..bb", "rr..", "rr.."}));
    return canvases;
}

struct AnimatedCase {
    const char* what;
    std::string name;
    std::string bytes;
    Decode decode;
    DecodePassing decode_passing;
    bool with_restore;
};

std::vector<AnimatedCase> animated_cases()
{
    const DecodePassing webp_passing = [](const fs::path& p, FrameList& f,
                                          testing_support::FrameWatcher w, const TaskToken& t) {
        testing_support::pass_webp(p, f, std::move(w), t);
    };
    const DecodePassing apng_passing = [](const fs::path& p, FrameList& f,
                                          testing_support::FrameWatcher w, const TaskToken& t) {
        testing_support::pass_apng(p, f, std::move(w), t);
    };
    // The palette case stores the same frames as indexed colour, with alpha from tRNS, and must
    // decode to the same canvases.
    return {
        {"animated WebP", "blend.webp", make_webp({4, 4}, blended_frames(false)), DECODE_WEBP,
         webp_passing, false},
        {"APNG in RGBA", "blend.png", make_apng({4, 4}, blended_frames(true)), DECODE_APNG,
         apng_passing, true},
        {"APNG with a palette and tRNS", "palette.png",
         make_apng({4, 4}, blended_frames(true), PngColours::Palette), DECODE_APNG, apng_passing,
         true},
    };
}

TEST(AnimationLoaders, ComposeEachFrameWithItsBlendDisposalAlphaAndDuration)
{
    TempFolder folder;
    for (const AnimatedCase& c : animated_cases()) {
        SCOPED_TRACE(c.what);
        const fs::path path = write_file(folder, c.name, c.bytes);
        const std::vector<Image> expected = expected_canvases(c.with_restore);
        std::vector<int> durations = {100, 50, 250};
        if (c.with_restore)
            durations.push_back(120);

        FrameList frames;
        // An unattended token and a default budget let the loader run to the end.
        c.decode(path, frames, TaskToken::unattended(), {});
        // ASSERT rather than EXPECT, because the loop below indexes both lists by the same i.
        ASSERT_EQ(frames.size(), expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1);
            EXPECT_TRUE(pictures_match(expected[i], *frames[i]->image.pixels()));
            EXPECT_EQ(frames[i]->duration_ms, durations[i]);
            EXPECT_EQ(frames[i]->original_index, static_cast<int>(i));
            // Every expected canvas holds transparent pixels, so no frame may be marked opaque.
            EXPECT_FALSE(frames[i]->image.opaque());
        }

        // Passed on instead of held: the same pictures, seen in order, and nothing kept.
        FrameList passed;
        std::vector<Image> seen;
        // The watcher receives each composed picture with the total frame count. The list gets
        // records whose pixels are not kept.
        c.decode_passing(
            path, passed,
            [&](const SourceFrame&, const Image& picture, int count) {
                EXPECT_EQ(count, static_cast<int>(expected.size()));
                seen.push_back(picture);
            },
            TaskToken::unattended());
        ASSERT_EQ(seen.size(), expected.size());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(pictures_match(expected[i], seen[i])) << "passed frame " << i + 1;
        // at(0) requires a record to exist, and asking for its pixels must throw PictureNotHeld.
        EXPECT_THROW((void)passed.at(0)->image.pixels(), PictureNotHeld);
    }
}

TEST(AnimationLoaders, TellEachFrameAndStopWhenAsked)
{
    TempFolder folder;
    for (const AnimatedCase& c : animated_cases()) {
        SCOPED_TRACE(c.what);
        const fs::path path = write_file(folder, c.name, c.bytes);
        const int count = c.with_restore ? 4 : 3;
        std::vector<std::pair<int, int>> steps;
        // The callback needs the token it belongs to, which does not exist yet while the callback
        // is built, so it reaches the token through self, set just after.
        TaskToken* self = nullptr;
        TaskToken task([&](const TaskStep& step) {
            steps.emplace_back(step.done, step.total);
            // Cancelling at the second report must stop the loader before a third frame: the steps
            // end at 2, and two frames stay in the list.
            if (step.done == 2)
                self->cancel();
        });
        self = &task;
        FrameList frames;
        EXPECT_THROW(c.decode(path, frames, task, {}), Cancelled);
        EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, count}, {2, count}}));
        EXPECT_EQ(frames.size(), 2u);
    }
}

TEST(AnimationLoaders, ReadOneFrameFilesAsOneFrame)
{
    TempFolder folder;
    const Image picture = image_from_art({"r.h", "gbk"});
    const std::vector<AnimationFrame> one = {{picture}};
    const fs::path plain = folder.path() / "plain.png";
    write_png(picture, plain);
    struct Row {
        const char* what;
        fs::path path;
        Decode decode;
    };
    // The plain PNG has no animation chunks and goes through the APNG loader. Like the three
    // one-frame files, it must come back as one frame of 100 ms.
    const Row rows[] = {
        {"still WebP", write_file(folder, "still.webp", make_webp({3, 2}, one, true)), DECODE_WEBP},
        {"one-frame animated WebP", write_file(folder, "one.webp", make_webp({3, 2}, one)),
         DECODE_WEBP},
        {"one-frame APNG", write_file(folder, "one.png", make_apng({3, 2}, one)), DECODE_APNG},
        {"plain PNG", plain, DECODE_APNG},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FrameList frames;
        r.decode(r.path, frames, TaskToken::unattended(), {});
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(pictures_match(picture, *frames[0]->image.pixels()));
        EXPECT_EQ(frames[0]->duration_ms, 100);
    }
}

TEST(AnimationLoaders, DamagedFilesFailNamingTheFileAndKeepTheFramesBefore)
{
    TempFolder folder;
    const std::string webp = make_webp({4, 4}, blended_frames(false));
    const std::string apng = make_apng({4, 4}, blended_frames(true));
    // The second frame's data, one byte into its compressed rows: its checksum no longer holds.
    const std::size_t second_frame = testing_support::png_chunk_at(apng, "fdAT") + 14;
    // A frame chunk whose length runs past the end of its container.
    std::string webp_bad_chunk = webp;
    // In a RIFF chunk the 4-byte size follows the 4-letter name in little-endian order, so byte 7
    // is the size's highest byte. 0x7f there makes the ANMF chunk claim far more than the file
    // holds.
    const std::size_t frame_chunk = webp.find("ANMF", 30);
    webp_bad_chunk[frame_chunk + 7] = '\x7f';
    struct Row {
        const char* what;
        std::string name;
        std::string bytes;
        Decode decode;
        const char* message;
        std::size_t frames_kept;
    };
    // WebP damage here leaves no frames. The APNG loader keeps the frames decoded before the
    // fault: three before the cut near the end, one before the bad checksum.
    const Row rows[] = {
        {"cut WebP", "cut.webp", webp.substr(0, webp.size() - 20), DECODE_WEBP,
         "The WebP file is truncated: cut.webp", 0},
        {"WebP frame chunk too long", "chunk.webp", webp_bad_chunk, DECODE_WEBP,
         "The WebP file is damaged (its frames cannot be read): chunk.webp", 0},
        {"not a WebP", "text.webp", "RIFF but not a picture", DECODE_WEBP,
         "Not a WebP file: text.webp", 0},
        {"cut APNG", "cut.png", apng.substr(0, apng.size() - 30), DECODE_APNG,
         "The PNG file is truncated: cut.png", 3},
        {"APNG frame data changed", "crc.png",
         testing_support::with_byte_flipped(apng, second_frame), DECODE_APNG,
         "The PNG file is damaged (a chunk fails its checksum) at frame 2: crc.png", 1},
        {"not a PNG", "text.png", "\x89PNG but not a picture", DECODE_APNG,
         "Not a PNG file: text.png", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const fs::path path = write_file(folder, r.name, r.bytes);
        FrameList frames;
        try {
            r.decode(path, frames, TaskToken::unattended(), {});
            // Reached only when the loader returns without throwing.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), r.message);
        }
        // Checked on both paths, so frames left behind by a failure are counted too.
        EXPECT_EQ(frames.size(), r.frames_kept);
    }
}

TEST(AnimationLoaders, RefuseFramesBeyondTheMemoryBudgetBeforeDecoding)
{
    TempFolder folder;
    // A large canvas drawn once, then ten one-pixel frames: a small file whose frames are not.
    std::vector<AnimationFrame> frames = {{Image(256, 256)}};
    for (int i = 0; i < 10; ++i)
        frames.push_back({image_from_art({"r"}), 0, 0, 100, true});
    const fs::path webp = write_file(folder, "big.webp", make_webp({256, 256}, frames));
    const fs::path apng =
        write_file(folder, "big.png", make_apng({256, 256}, frames, PngColours::Palette));
    // The budget is 204,800 bytes, while the 11 full-canvas frames cover 11 × 65,536 = 720,896
    // pixels.
    const FrameBudget budget{200 * 1024};
    for (const auto& [path, decode] :
         {std::pair{webp, DECODE_WEBP}, std::pair{apng, DECODE_APNG}}) {
        SCOPED_TRACE(path.filename().string());
        FrameList decoded;
        try {
            decode(path, decoded, TaskToken::unattended(), budget);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // rfind from position 0 returns 0 only when the message starts with the text, so only
            // the opening of the message is checked.
            EXPECT_EQ(std::string(e.what()).rfind("Not enough memory to load " +
                                                      path.filename().string() +
                                                      ": its 11 frames of 256 x 256 pixels need",
                                                  0),
                      0u)
                << e.what();
        }
        // The refusal comes before any frame is decoded, so nothing is left in the list.
        EXPECT_TRUE(decoded.empty());
    }
}

} // namespace
} // namespace vantelle
