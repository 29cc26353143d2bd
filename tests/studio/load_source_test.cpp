#include "studio/load_source.h"

#include "base/error.h"
#include "sources/video_loader.h"
#include "studio/studio_operations.h"
#include "support/animation_files.h"
#include "support/frames.h"
#include "support/image_art.h"
#include "support/image_sequence.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::solid_image;
using testing_support::TempFolder;

std::filesystem::path sample_gif()
{
    return testing_support::test_data_dir().parent_path().parent_path() / "samples" / "orbit.gif";
}

TEST(IsGifPath, LooksOnlyAtTheLastExtensionInAnyCase)
{
    EXPECT_TRUE(is_gif_path("a/b/Cat.GIF"));
    EXPECT_TRUE(is_gif_path("x.tar.gif"));
    EXPECT_FALSE(is_gif_path("x.gif.png"));
    EXPECT_FALSE(is_gif_path(".gif"));
    EXPECT_FALSE(is_gif_path("gif"));
}

// The first bytes decide; a name decides only where they show no picture format.
TEST(LoadAnySource, ReadsGifWebpAndPngByTheirBytesThenByTheirName)
{
    TempFolder temp;
    const std::vector<testing_support::AnimationFrame> frames = {
        {testing_support::image_from_art({"r.", ".g"}), 0, 0, 40},
        {testing_support::image_from_art({".b", "b."}), 0, 0, 60}};
    const std::string webp = testing_support::make_webp({2, 2}, frames);
    const std::string apng = testing_support::make_apng({2, 2}, frames);
    std::ifstream gif_in(sample_gif(), std::ios::binary);
    const std::string gif((std::istreambuf_iterator<char>(gif_in)), {});
    struct Row {
        const char* name;
        std::string bytes;
        SourceKind kind;
        std::size_t frames; // 0: the load fails
    };
    const Row rows[] = {
        {"anim.webp", webp, SourceKind::Webp, 2},   {"anim.mp4", webp, SourceKind::Webp, 2},
        {"anim.APNG", apng, SourceKind::Png, 2},    {"anim.gif", apng, SourceKind::Png, 2},
        {"orbit.png", gif, SourceKind::Gif, 12},    {"junk.WebP", "junk", SourceKind::Webp, 0},
        {"junk.apng", "junk", SourceKind::Png, 0},  {"junk.gif", "junk", SourceKind::Gif, 0},
        {"junk.mkv", "junk", SourceKind::Video, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::filesystem::path path = temp.path() / r.name;
        std::ofstream(path, std::ios::binary) << r.bytes;
        EXPECT_EQ(source_file_kind(path), r.kind);
        if (r.frames == 0)
            continue;
        Studio studio;
        load_any_source(studio, path);
        EXPECT_EQ(studio.frames.size(), r.frames);
        EXPECT_EQ(source_kind(studio), r.kind);
    }
    // The one estimate warning that names the source names what it is.
    Studio studio;
    std::ofstream(temp.path() / "a.webp", std::ios::binary) << webp;
    load_any_source(studio, temp.path() / "a.webp");
    studio.settings.columns_var = "3";
    EXPECT_NE(compute_estimate(studio).warning.find("This WebP uses uneven frame spacing"),
              std::string::npos)
        << compute_estimate(studio).warning;
}

TEST(FpsTextFromDurations, AveragesPositiveDurationsIntoTrimmedText)
{
    struct Row {
        std::vector<int> durations;
        const char* text;
    };
    const Row table[] = {
        {{100}, "10"}, {{70, 70}, "14.286"}, {{80}, "12.5"},      {{40}, "25"},     {{1500}, "1"},
        {{5}, "120"},  {{2000}, "1"},        {{0, 100, 0}, "10"}, {{30, 50}, "25"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        FrameList frames;
        for (int d : r.durations)
            frames.push_back(frame_from(Image(1, 1), d));
        EXPECT_EQ(fps_text_from_durations(frames), std::optional<std::string>(r.text));
    }
    EXPECT_EQ(fps_text_from_durations({frame_from(Image(1, 1), 0)}), std::nullopt);
}

TEST(LoadGif, ResetsWhatDependsOnTheSource)
{
    Studio studio;
    studio.settings.fps_var = "3";
    studio.settings.start_var = "4";
    studio.crop_box = CropBox{1, 1, 5, 5};
    studio.crop_history.record({0, 0, 9, 9}, {1, 1, 5, 5});
    studio.preview_index = 7;
    studio.preview_running = true;
    load_any_source(studio, sample_gif());
    ASSERT_EQ(studio.frames.size(), 12u);
    EXPECT_EQ(studio.crop_box, (CropBox{0, 0, 96, 96}));
    // The old source's crop changes are not there to undo.
    EXPECT_FALSE(studio.crop_history.can_undo());
    EXPECT_EQ(studio.settings.start_var, "0");
    EXPECT_EQ(studio.settings.end_var, "11");
    EXPECT_EQ(studio.settings.fps_var, "14.286");
    EXPECT_EQ(studio.preview_index, 0);
    EXPECT_FALSE(studio.preview_running);
    EXPECT_EQ(studio.source_path, sample_gif());
}

TEST(LoadGif, AFailedLoadKeepsTheOldSettingsButDropsTheOldFrames)
{
    TempFolder temp;
    const auto broken = temp.path() / "broken.GIF";
    std::ofstream(broken, std::ios::binary) << "GIF89a";
    Studio studio;
    load_any_source(studio, sample_gif());
    studio.settings.fps_var = "7";
    change_crop_box(studio, {1, 1, 5, 5});
    const std::shared_ptr<FrameResults> old_results = studio.frame_results;
    EXPECT_THROW(load_any_source(studio, broken), Error);
    EXPECT_EQ(studio.source_path, broken);
    EXPECT_TRUE(studio.frames.empty());
    // What was remembered of the old frames went with them.
    EXPECT_NE(studio.frame_results, old_results);
    ASSERT_NE(studio.frame_results, nullptr);
    EXPECT_EQ(studio.settings.end_var, "11");
    EXPECT_EQ(studio.settings.fps_var, "7");
    // The old crop box stays until a load succeeds, but its changes went with the old frames.
    EXPECT_EQ(studio.crop_box, (CropBox{1, 1, 5, 5}));
    EXPECT_FALSE(studio.crop_history.can_undo());
}

// A folder is an image sequence whatever its name ends with; one without images fails naming
// it before anything changes.
TEST(LoadAnySource, AFolderWithoutImagesFailsNamingItAndChangesNothing)
{
    TempFolder temp;
    for (const char* name : {"x.gif", "x.mp4", "renders"}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directory(temp.path() / name);
        std::ofstream(temp.path() / name / "scene.blend") << "not a picture";
        Studio studio;
        load_any_source(studio, sample_gif());
        try {
            load_any_source(studio, temp.path() / name);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "No images in the folder " + (temp.path() / name).string() + ":", 0),
                      0u)
                << e.what();
        }
        EXPECT_EQ(studio.frames.size(), 12u);
        EXPECT_EQ(studio.source_path, sample_gif());
    }
}

// A rendered sequence takes its timing from the FPS the user set, which stays as set; the
// studio remembers the folder, or the first file of a list, and the files.
TEST(LoadImageSequence, FramesLastAsTheFpsSaysAndTheSourceIsTheFolderOrFirstFile)
{
    TempFolder temp;
    const std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(temp.path() / "render");
    Studio studio;
    studio.settings.fps_var = "24";
    load_any_source(studio, temp.path() / "render" / ""); // "render/", as a shell completes it
    ASSERT_EQ(studio.frames.size(), 12u);
    EXPECT_EQ(studio.frames[1]->duration_ms, 41); // 1000 / 24, whole
    EXPECT_EQ(studio.settings.fps_var, "24");
    EXPECT_EQ(studio.settings.end_var, "11");
    EXPECT_EQ(studio.crop_box, (CropBox{0, 0, 10, 6}));
    EXPECT_EQ(studio.source_path, temp.path() / "render");
    EXPECT_EQ(studio.sequence_files, files);
    EXPECT_EQ(source_kind(studio), SourceKind::ImageSequence);
    EXPECT_EQ(source_paths(studio), std::vector{temp.path() / "render"});
    EXPECT_EQ(*studio.frames[9]->image.pixels(), testing_support::sequence_frame(10));
    // Playback follows a later change of the FPS; a GIF's frames keep their own durations.
    studio.settings.fps_var = "5";
    EXPECT_EQ(shown_duration_ms(studio, *studio.frames[0]), 200);

    // Files chosen one by one (as a shell's glob orders them) load by name too; the first names
    // the sequence, and all of them load it again.
    load_sources(studio, {files[9], files[1], files[0]}); // frame10, frame2, frame1
    ASSERT_EQ(studio.frames.size(), 3u);
    // All three are 8 x 6, so nothing is centred.
    EXPECT_EQ(*studio.frames[1]->image.pixels(), testing_support::sequence_picture(2));
    EXPECT_EQ(*studio.frames[2]->image.pixels(), testing_support::sequence_picture(10));
    EXPECT_EQ(studio.source_path, files[0]);
    EXPECT_EQ(source_paths(studio), (std::vector{files[0], files[1], files[9]}));

    // A GIF afterwards is a GIF again.
    load_any_source(studio, sample_gif());
    EXPECT_TRUE(studio.sequence_files.empty());
    EXPECT_EQ(shown_duration_ms(studio, *studio.frames[0]), 70);
    EXPECT_EQ(source_kind(studio), SourceKind::Gif);

    // Several sources are a sequence only when every one is an image.
    EXPECT_THROW(load_sources(studio, {files[0], sample_gif()}), Error);
    EXPECT_EQ(studio.source_path, sample_gif());
}

TEST(FrameDurationMs, TurnsTheFpsTextIntoWholeMilliseconds)
{
    const struct {
        const char* fps;
        int ms;
    } table[] = {{"10", 100},  {"24", 41},  {"30", 33},   {"0.5", 1000},
                 {"abc", 100}, {"2000", 1}, {"nan", 1000}};
    for (const auto& r : table) {
        SCOPED_TRACE(r.fps);
        EXPECT_EQ(frame_duration_ms(r.fps), r.ms);
    }
}

TEST(AfterLoadSource, FailsWithoutFrames)
{
    Studio studio;
    studio.source_path = "empty.gif";
    try {
        after_load_source(studio);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No frames found.");
    }
}

// The notices' codes and texts, one "code: text" line each.
std::string notice_lines(const Studio& studio)
{
    std::string lines;
    for (const LoadNotice& notice : load_notices(studio))
        lines += notice.code + ": " + notice.text + "\n";
    return lines;
}

TEST(LoadNotices, TellOfAVideoCutShortOrMadeOpaque)
{
    Studio studio;
    studio.source_path = "clips/clip.mp4";
    EXPECT_EQ(notice_lines(studio), "") << "no video loaded";
    studio.video = VideoRun{10.0, 500, 120.0, false};
    EXPECT_EQ(notice_lines(studio), "") << "not cut";
    struct Row {
        VideoRun run;
        const char* lines;
    };
    const Row table[] = {
        {{10.0, 500, 120.0, true},
         "video_cut: clip.mp4 runs 120 s; the first 50 s (500 frames at 10 per second) are used\n"},
        {{10.0, 500, 61.46, true},
         "video_cut: clip.mp4 runs 61.46 s; the first 50 s (500 frames at 10 per second) are "
         "used\n"},
        {{4.0, 500, std::nullopt, true},
         "video_cut: clip.mp4 runs longer than 125 s; the first 125 s (500 frames at 4 per "
         "second) are used\n"},
        // A stated length that contradicts the cut is not repeated.
        {{10.0, 500, 49.0, true},
         "video_cut: clip.mp4 runs longer than 50 s; the first 50 s (500 frames at 10 per "
         "second) are used\n"},
        {{10.0, 500, 20.0, false, true},
         "alpha_dropped: clip.mp4 carries transparency that this installation's FFmpeg cannot "
         "decode (it has no libvpx decoder); its frames are opaque\n"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.lines);
        studio.video = r.run;
        EXPECT_EQ(notice_lines(studio), r.lines);
    }
}

TEST(LoadVideo, FilesOfNoPictureKindGoToTheVideoDecoder)
{
    TempFolder temp;
    const auto picture = temp.path() / "clip.mov";
    std::ofstream(picture, std::ios::binary) << "not really a clip";
    Studio studio;
    load_any_source(studio, sample_gif());
    try {
        load_any_source(studio, picture);
        FAIL() << "junk is no video";
    } catch (const Error& e) {
        if (!video_decoding_available()) {
            EXPECT_STREQ(e.what(), "Video import module was not bundled correctly. Rebuild with "
                                   "build_windows_exe.bat from the v7 package.");
            EXPECT_EQ(studio.frames.size(), 12u) << "the check fails before anything changes";
        } else {
            EXPECT_GT(std::string(e.what()).size(), 0u);
            EXPECT_TRUE(studio.frames.empty());
        }
    }
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

TEST(LoadAnySource, ReportsEveryDecodedFrameWithTheExpectedCountWhereKnown)
{
    struct Report {
        int decoded, expected;
    };
    std::vector<Report> reports;
    const TaskToken record([&](const TaskStep& step) {
        EXPECT_EQ(step.kind, TaskStepKind::FramesDecoded);
        reports.push_back({step.done, step.total});
    });
    Studio studio;
    load_any_source(studio,
                    testing_support::test_data_dir().parent_path().parent_path() / "samples" /
                        "orbit.gif",
                    record);
    // A GIF does not say how many images it holds; they are counted through its blocks first.
    ASSERT_EQ(reports.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(reports[std::size_t(i)].decoded, i + 1);
        EXPECT_EQ(reports[std::size_t(i)].expected, 12);
    }

    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    // 51 seconds sampled at 10 per second state 510 frames, of which a load keeps 500.
    reports.clear();
    load_any_source(studio, testing_support::test_data_dir() / "video" / "long_5fps.mkv", record);
    ASSERT_EQ(reports.size(), 500u);
    EXPECT_EQ(reports.front().decoded, 1);
    EXPECT_EQ(reports.back().decoded, 500);
    EXPECT_EQ(reports.back().expected, 500);
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

// An allocation failing anywhere inside a decoder (here at the first frame's report) reaches the
// user as a sentence naming the source, never as the exception's bare name.
TEST(LoadAnySource, AnAllocationFailureBecomesASentence)
{
    const std::filesystem::path sources[] = {sample_gif(), testing_support::test_data_dir() /
                                                               "video" / "colours_25fps.mp4"};
    for (const std::filesystem::path& source : sources) {
        if (!is_gif_path(source) && !video_decoding_available())
            continue;
        SCOPED_TRACE(source.filename().string());
        const std::function<void()> failures[] = {[] { throw std::bad_alloc(); },
                                                  [] { throw std::length_error("vector"); }};
        for (const auto& fail : failures) {
            Studio studio;
            try {
                load_any_source(studio, source, TaskToken([&](const TaskStep&) { fail(); }));
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()),
                          "Not enough memory to load " + source.filename().string() + ".");
            }
        }
    }
}

} // namespace
} // namespace vantelle

namespace vantelle {
namespace {

// A load stopped part-way puts everything back: the frames (the same records), what was
// remembered of them, the crop box, the settings and the path.
TEST(LoadAnySource, AStoppedLoadKeepsThePreviousSourceAsItWas)
{
    TempFolder temp;
    testing_support::write_image_sequence(temp.path() / "render");
    std::vector<std::filesystem::path> sources = {sample_gif(), temp.path() / "render"};
    if (video_decoding_available())
        sources.push_back(testing_support::test_data_dir() / "video" / "colours_25fps.mp4");
    for (const std::filesystem::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        Studio studio;
        load_any_source(studio, sample_gif());
        change_crop_box(studio, {1, 2, 30, 40});
        studio.settings.end_var = "5";
        studio.preview_index = 3;
        const Studio before = studio;

        TaskToken* self = nullptr;
        TaskToken task([&](const TaskStep& step) {
            if (step.done == 3)
                self->cancel();
        });
        self = &task;
        EXPECT_THROW(load_any_source(studio, source, task), Cancelled);
        EXPECT_EQ(studio.frames, before.frames);
        EXPECT_EQ(studio.frame_results, before.frame_results);
        EXPECT_EQ(studio.source_path, before.source_path);
        EXPECT_EQ(studio.crop_box, before.crop_box);
        EXPECT_TRUE(studio.crop_history.can_undo()); // the same source: its changes stay
        EXPECT_EQ(studio.settings.end_var, "5");
        EXPECT_EQ(studio.settings.fps_var, before.settings.fps_var);
        EXPECT_EQ(studio.preview_index, 3);
    }
}

} // namespace
} // namespace vantelle
