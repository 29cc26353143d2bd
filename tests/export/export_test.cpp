/*
 * Checks how an export names and writes its files: the stem taken from a source name, the atlas
 * file names, the atlases and scripts export_to writes into a folder, and batch_process running
 * that export over several sources. Most tests build a studio of solid 64 x 64 frames through
 * walk_studio, export into a TempFolder, and read back the PNGs, their header bytes and the
 * scripts. A TaskToken's callback sees each progress step. A test that cancels keeps a pointer to
 * its own token, set after construction, and calls cancel from the callback. The refusal tests
 * also check that a refused export creates no folder and that compute_estimate warns with the same
 * words.
 */
#include "export/export.h"

#include "base/atomic_write.h"
#include "base/error.h"
#include "base/path_text.h"
#include "base/utf8_text.h"
#include "export/batch.h"
#include "imaging/png_io.h"
#include "studio/studio_operations.h"
#include "support/animation_files.h"
#include "support/image_art.h"
#include "support/image_sequence.h"
#include "support/studio_fixtures.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_studio;
using testing_support::read_file_bytes;
using testing_support::solid_image;
using testing_support::TempFolder;

TEST(ExportStem, DropsTheLastExtensionAndReplacesSpaces)
{
    struct Row {
        const char* source;
        const char* stem;
    };
    const Row table[] = {
        {"Happy Cat.gif", "Happy_Cat"},
        {"clip.final.mp4", "clip.final"},
        {"/some dir/my anim.GIF", "my_anim"},
        {"noext", "noext"},
        {".hidden", ".hidden"},
        {"Grüße  x.gif", "Grüße__x"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.source);
        // The text goes in as char8_t so the path holds UTF-8 on every platform; a path made from
        // plain char would read it in the native narrow encoding, which on Windows is the code
        // page.
        EXPECT_EQ(export_stem(std::filesystem::path(
                      std::u8string(reinterpret_cast<const char8_t*>(r.source)))),
                  r.stem);
    }
}

TEST(AtlasFileName, AddsANumberedSuffixOnlyForSeveralAtlases)
{
    // One atlas gets no part number. With several, the zero-based index is written one higher and
    // at least two digits wide: index 1 of 2 gives 02, 9 of 12 gives 10, 99 of 120 gives 100.
    EXPECT_EQ(atlas_file_name("Happy_Cat", {1024, 576}, 0, 1), "Happy_Cat_sl_atlas_1024x576.png");
    EXPECT_EQ(atlas_file_name("walk", {1024, 1020}, 1, 2), "walk_sl_atlas_1024x1020_part_02.png");
    EXPECT_EQ(atlas_file_name("w", {512, 1}, 9, 12), "w_sl_atlas_512x1_part_10.png");
    EXPECT_EQ(atlas_file_name("w", {512, 1}, 99, 120), "w_sl_atlas_512x1_part_100.png");
}

Studio walk_studio(int count)
{
    // Solid red 64 x 64 frames, all made alike apart from their position i.
    FrameList frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame_from(solid_image(64, 64, {200, 10, 10, 255}), 100, i));
    return loaded_studio(std::move(frames));
}

TEST(ExportTo, WritesEveryChunkWithItsOwnGridThenTheScripts)
{
    TempFolder temp;
    // 100 frames split into atlases: the controller below lists 64 and 36 frames, that is 8 x 8
    // cells of 128 pixels filling 1024 x 1024, then 6 x 6 cells of 170 making 1024 x 1020.
    Studio studio = walk_studio(100);
    studio.settings.split_var = true;
    std::vector<std::pair<int, int>> progress;
    // Every progress step must be an atlas step; done and total are recorded to check their order.
    const TaskToken task([&](const TaskStep& step) {
        EXPECT_EQ(step.kind, TaskStepKind::AtlasesWritten);
        progress.emplace_back(step.done, step.total);
    });
    // The target folder and its parent do not exist yet, and the export makes them.
    const auto written = export_to(studio, temp.path() / "new" / "folder", "walk", task);
    const std::vector<std::string> expected = {
        "walk_sl_atlas_1024x1024_part_01.png",
        "walk_sl_atlas_1024x1020_part_02.png",
        "walk_basic_loop.lsl",
        "walk_multi_atlas_controller.lsl",
    };
    EXPECT_EQ(written, expected);
    // One step before each atlas and one after the last: 0 of 2, 1 of 2, 2 of 2.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));

    const Image second = read_png(temp.path() / "new" / "folder" / expected[1]);
    ASSERT_EQ(second.size(), (Size{1024, 1020}));
    // 36 frames: 6 x 6 cells of 170 pixels, each centred on its sixth of the width (170.67
    // pixels), so the 4 leftover columns fall between cells: the first cell ends at 169, the
    // second starts at 171, the last ends at the right edge.
    const Rgba red{200, 10, 10, 255};
    EXPECT_EQ(second.pixel(169, 10), red);
    EXPECT_EQ(second.pixel(170, 10), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(second.pixel(171, 10), red);
    EXPECT_EQ(second.pixel(1023, 1019), red);
    const std::string controller = read_file_bytes(temp.path() / "new" / "folder" / expected[3]);
    EXPECT_NE(controller.find("list COUNTS = [64, 36];"), std::string::npos) << controller;
    EXPECT_NE(controller.find("list COLUMNS = [8, 6];"), std::string::npos);
}

// The colour type in a PNG's header: 2 for RGB, 6 for RGBA.
int png_colour_type(const std::filesystem::path& path)
{
    // A PNG begins with an 8-byte signature and the IHDR chunk's 4-byte length and type, then
    // width (bytes 16-19), height (20-23), bit depth (24) and colour type (25); at throws if the
    // file is shorter.
    return static_cast<unsigned char>(read_file_bytes(path).at(25));
}

TEST(ExportTo, AnOpaqueAtlasHasNoAlphaAndItsGapsTakeTheCellsColours)
{
    struct Row {
        const char* name;
        bool opaque_setting;
        bool a_frame_has_a_hole;
        int colour_type;
    };
    const Row table[] = {
        {"default", false, false, 6},
        {"opaque", true, false, 2},
        {"opaque asked, a frame with transparency", true, true, 6},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        TempFolder temp;
        // Seven 146-pixel cells on 1024: the second ends at 291, the third starts at 293.
        Studio studio = walk_studio(7);
        // One transparent pixel in frame 3 makes the opaque setting fall back to RGBA, as the
        // third row expects.
        if (r.a_frame_has_a_hole) {
            Image holed = solid_image(64, 64, {200, 10, 10, 255});
            holed.set_pixel(30, 30, {});
            studio.frames[3] = frame_from(holed, 100, 3);
        }
        studio.settings.opaque_atlas_var = r.opaque_setting;
        export_to(studio, temp.path(), "walk");
        // Seven frames fit one row of 146-pixel cells, using 1022 of 1024 columns, so the atlas is
        // 1024 x 146.
        const std::filesystem::path atlas = temp.path() / "walk_sl_atlas_1024x146.png";
        EXPECT_EQ(png_colour_type(atlas), r.colour_type);
        const Image image = read_png(atlas);
        const Rgba red{200, 10, 10, 255};
        EXPECT_EQ(image.pixel(291, 70), red);
        // Column 292 lies in the gap between cells: it is transparent in an RGBA atlas and red in
        // an opaque one, whose gaps take the cells' colours.
        EXPECT_EQ(image.pixel(292, 70), r.colour_type == 2 ? red : Rgba{});
    }
}

// Stopped after `stop_after` atlases: those are this export's, every other name keeps the
// earlier export's file, and no temporary file is left.
TEST(ExportTo, AStoppedExportLeavesEachNameOldOrWholeAndSaysWhatItWrote)
{
    const std::vector<std::string> names = {
        "walk_sl_atlas_1024x1024_part_01.png", "walk_sl_atlas_1024x1020_part_02.png",
        "walk_basic_loop.lsl", "walk_multi_atlas_controller.lsl"};
    // 0 stops before the first atlas, 1 after the first, and 2 after both atlases and before the
    // scripts.
    for (const int stop_after : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "stopped after " << stop_after << " atlases");
        TempFolder temp;
        Studio old_studio = walk_studio(100);
        old_studio.settings.split_var = true;
        // The earlier export writes all four names with red frames; their bytes are kept to
        // compare with.
        export_to(old_studio, temp.path(), "walk");
        std::map<std::string, std::string> old_bytes;
        for (const std::string& name : names)
            old_bytes[name] = testing_support::read_file_bytes(temp.path() / name);

        FrameList frames;
        // Blue frames, so each atlas this export writes differs in bytes from the earlier one.
        for (int i = 0; i < 100; ++i)
            frames.push_back(frame_from(solid_image(64, 64, {10, 10, 200, 255}), 50, i));
        Studio studio = loaded_studio(std::move(frames));
        studio.settings.split_var = true;
        // The callback needs the token it belongs to, so the pointer is set once the token exists;
        // the callback only runs inside export_to, after that.
        TaskToken* self = nullptr;
        TaskToken task([&](const TaskStep& step) {
            if (step.done == stop_after)
                self->cancel();
        });
        self = &task;
        try {
            export_to(studio, temp.path(), "walk", task);
            // Reaching this line means the export ran to the end without seeing the cancel.
            ADD_FAILURE() << "not stopped";
        } catch (const Cancelled& e) {
            // Cancelled carries the names already written, the first stop_after names of the list.
            EXPECT_EQ(e.written(),
                      std::vector<std::string>(names.begin(), names.begin() + stop_after));
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const bool is_new = static_cast<int>(i) < stop_after;
            // Names before the stop hold the new bytes; every later name must still hold the
            // earlier export's file, never a partial one.
            EXPECT_EQ(testing_support::read_file_bytes(temp.path() / names[i]) ==
                          old_bytes[names[i]],
                      !is_new);
        }
        // No file in the folder may carry a temporary name after the stop.
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            EXPECT_FALSE(is_temporary_file_name(entry.path().filename().string())) << entry.path();
    }
}

TEST(ExportTo, ReplacesSameNamesAndLeavesOtherFilesAlone)
{
    TempFolder temp;
    {
        // An old file under the name this 4-frame export writes, and one the export has no reason
        // to touch.
        std::ofstream(temp.path() / "walk_sl_atlas_1024x1024.png") << "old";
        std::ofstream(temp.path() / "keep.txt") << "mine";
    }
    export_to(walk_studio(4), temp.path(), "walk");
    // A width of 1024 shows that a real PNG replaced the three-byte text.
    EXPECT_EQ(read_png(temp.path() / "walk_sl_atlas_1024x1024.png").width(), 1024);
    EXPECT_EQ(read_file_bytes(temp.path() / "keep.txt"), "mine");
}

TEST(ExportTo, FailsClearlyAndKeepsWhatWasWritten)
{
    TempFolder temp;
    Studio studio = walk_studio(3);
    // A start that is not a number refuses the export.
    studio.settings.start_var = "x";
    EXPECT_THROW(export_to(studio, temp.path(), "walk"), Error);

    // A file standing where the folder should be.
    std::ofstream(temp.path() / "blocker") << "file";
    try {
        // The folder cannot be made because a file stands on its path; the message names the
        // folder asked for and the file that blocks it.
        export_to(walk_studio(3), temp.path() / "blocker" / "inside", "walk");
        FAIL() << "an export into a folder that cannot be created must fail";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not create the folder " + (temp.path() / "blocker" / "inside").string() +
                      ": " + (temp.path() / "blocker").string() + " is a file, not a folder.");
    }
    try {
        // A target that is itself a file is refused with its own message.
        export_to(walk_studio(3), temp.path() / "blocker", "walk");
        FAIL() << "an export into a file must fail";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(": a file of that name is in the way."),
                  std::string::npos)
            << e.what();
    }

    Studio infinite = walk_studio(3);
    infinite.settings.fps_var = "inf";
    EXPECT_THROW(export_to(infinite, temp.path() / "inf", "walk"), Error);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "inf"))
        << "a bad FPS text is refused before anything is made";

    // Grids and rates that could not play what was drawn are refused before any file, too.
    Studio too_wide = walk_studio(523);
    // 523 frames kept in one atlas of size 512, since up to 600 are allowed per atlas.
    too_wide.settings.size_var = "512";
    too_wide.settings.split_var = true;
    too_wide.settings.max_frames_per_atlas_var = "600";
    // 65 frames split at 64 leave a last atlas of one frame, which at a million frames a second
    // has no duration to play.
    Studio too_fast = walk_studio(65);
    too_fast.settings.split_var = true;
    too_fast.settings.fps_var = "1e6";
    for (const Studio* refused : {&too_wide, &too_fast}) {
        // Each refused studio gets its own target, so one's folder cannot hide the other's.
        const std::filesystem::path target = temp.path() / (refused == &too_wide ? "w" : "f");
        EXPECT_THROW(export_to(*refused, target, "walk"), Error);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

TEST(ExportTo, RefusesBeforeMakingTheFolder)
{
    struct Row {
        const char* what;
        const char* fps;
        bool past_the_end; // a range after the last frame
        int frames;
        bool split;
        const char* says;
        bool estimated; // the estimate's warning gives the same words
    };
    const Row table[] = {
        {"no frame in the range", "10", true, 3, false, "No frames selected after culling.", false},
        {"infinite FPS", "inf", false, 3, false, "FPS must be a finite number.", true},
        {"FPS beyond a float", "1e39", false, 3, false, "FPS must be at most 3.4e38", true},
        {"FPS just beyond a float", "3.5e38", false, 3, false, "FPS must be at most 3.4e38", true},
        {"a last atlas of no duration", "1e6", false, 65, true, "an atlas of 1 frame would last",
         true},
        {"a row wider than the atlas", "10", false, 523, false, "523 x 1 cells", true},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        TempFolder temp;
        Studio studio = walk_studio(r.frames);
        studio.settings.fps_var = r.fps;
        if (r.past_the_end)
            studio.settings.start_var = studio.settings.end_var = "10";
        studio.settings.split_var = r.split;
        const std::filesystem::path target = temp.path() / "new" / "out";
        try {
            export_to(studio, target, "walk");
            ADD_FAILURE() << "the export must be refused";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
            if (r.estimated) {
                // The estimate shown before an export must warn with the export's exact message,
                // styled as a warning.
                const EstimateTexts estimate = compute_estimate(studio);
                EXPECT_EQ(estimate.warning, e.what());
                EXPECT_EQ(estimate.warning_style, WarningStyle::Warning);
            }
        }
        // Not even the parent folder of the target may be created.
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "new"));
    }
}

TEST(BatchSummary, ListsAtMostTenFailures)
{
    // No failures gives the plain completion text.
    EXPECT_EQ(batch_summary({}), "Batch export complete.");
    std::vector<std::string> failures;
    for (int i = 1; i <= 12; ++i)
        failures.push_back("f" + std::to_string(i) + ".gif: broken");
    const std::string summary = batch_summary(failures);
    // rfind at position 0 is a starts-with test: the summary opens with the heading and the first
    // failure.
    EXPECT_EQ(summary.rfind("Batch finished with errors:\nf1.gif: broken\n", 0), 0u);
    EXPECT_NE(summary.find("\nf10.gif: broken"), std::string::npos);
    // With twelve failures, the tenth is listed and the eleventh is not.
    EXPECT_EQ(summary.find("f11.gif"), std::string::npos);
}

TEST(BatchProcess, ExportsEveryGifAndCollectsFailures)
{
    const auto sample =
        testing_support::test_data_dir().parent_path().parent_path() / "samples" / "orbit.gif";
    TempFolder temp;
    // Text under a .gif name: the batch must report it and go on.
    std::ofstream(temp.path() / "broken.gif") << "not a gif";
    // The space in the name becomes an underscore in the exported stem, my_anim.
    std::filesystem::copy_file(sample, temp.path() / "my anim.gif");
    Studio studio;
    // The Manual UV script type puts manual_uv into the script's name, as the file checked below
    // shows.
    studio.settings.script_type_var = "Manual UV";
    int loads = 0;
    std::vector<std::pair<int, int>> places;
    // The steps in the order they came, each run of frames or atlases told once.
    std::vector<TaskStepKind> order;
    const TaskToken task([&](const TaskStep& step) {
        if (step.kind == TaskStepKind::FilesStarted)
            places.emplace_back(step.done, step.total);
        // A kind is recorded when it differs from the last one, and FilesStarted every time, so a
        // run of decoding or writing steps counts once.
        if (order.empty() || order.back() != step.kind || step.kind == TaskStepKind::FilesStarted)
            order.push_back(step.kind);
    });
    const auto [failures, files_done, stopped] =
        batch_process(studio, {temp.path() / "broken.gif", temp.path() / "my anim.gif"},
                      temp.path() / "out", task, [&] { ++loads; });
    EXPECT_EQ(files_done, 2u);
    EXPECT_FALSE(stopped);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("broken.gif: ", 0), 0u) << failures[0];
    // The load callback ran once, for the one file that loaded.
    EXPECT_EQ(loads, 1);
    // Every file is announced, the failing one too.
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    // The broken file is announced and fails before any frame is decoded, so two FilesStarted
    // steps come first.
    EXPECT_EQ(order, (std::vector<TaskStepKind>{
                         TaskStepKind::FilesStarted, TaskStepKind::FilesStarted,
                         TaskStepKind::FramesDecoded, TaskStepKind::AtlasesWritten}));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "my_anim_manual_uv_basic_loop.lsl"));
    // The last GIF stays loaded, with its own range and FPS.
    EXPECT_EQ(studio.settings.end_var, "11");
    EXPECT_EQ(studio.settings.fps_var, "14.286");
}

// A batch reads each file by its own kind: a WebP or a PNG by its bytes whatever its name, a
// file that shows none of the animation signatures as a video.
TEST(BatchProcess, ReadsEachFileByItsOwnKind)
{
    TempFolder temp;
    // Three 2 x 2 frames; the last number of each is its duration: 40, 60 and 60.
    const std::vector<testing_support::AnimationFrame> frames = {
        {testing_support::image_from_art({"r.", ".g"}), 0, 0, 40},
        {testing_support::image_from_art({".b", "b."}), 0, 0, 60},
        {testing_support::image_from_art({"hh", ".."}), 0, 0, 60}};
    std::ofstream(temp.path() / "spin.webp", std::ios::binary)
        << testing_support::make_webp({2, 2}, frames);
    // An APNG under a name with no animation extension, so it can only be found by its bytes.
    std::ofstream(temp.path() / "turn.data", std::ios::binary)
        << testing_support::make_apng({2, 2}, frames);
    // Text named .mp4 shows no animation signature, so it goes to the video reader and fails with
    // a message that mentions video.
    std::ofstream(temp.path() / "movie.mp4", std::ios::binary) << "not a gif";
    Studio studio;
    const BatchResult result = batch_process(
        studio, {temp.path() / "movie.mp4", temp.path() / "spin.webp", temp.path() / "turn.data"},
        temp.path() / "out", TaskToken::unattended());
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].rfind("movie.mp4: ", 0), 0u) << result.failures[0];
    EXPECT_NE(result.failures[0].find("video"), std::string::npos) << result.failures[0];
    for (const char* stem : {"spin", "turn"})
        EXPECT_TRUE(
            std::filesystem::exists(temp.path() / "out" / (std::string(stem) + "_basic_loop.lsl")))
            << stem;
    // The last file loaded stays, the APNG's frames and durations with it.
    EXPECT_EQ(studio.frames.size(), 3u);
    EXPECT_EQ(studio.frames[1]->duration_ms, 60);
}

// Stopped while the first file is written: that file is finished whole, scripts included, and
// the next one is never begun.
TEST(BatchProcess, AStoppedBatchEndsAfterTheFileAtHand)
{
    const auto sample =
        testing_support::test_data_dir().parent_path().parent_path() / "samples" / "orbit.gif";
    TempFolder temp;
    std::filesystem::copy_file(sample, temp.path() / "first.gif");
    std::filesystem::copy_file(sample, temp.path() / "second.gif");
    Studio studio;
    TaskToken* self = nullptr;
    TaskToken task([&](const TaskStep& step) {
        // Cancels at the first atlas step of the first file, before any atlas is written.
        if (step.kind == TaskStepKind::AtlasesWritten && step.done == 0)
            self->cancel();
    });
    self = &task;
    const BatchResult result = batch_process(
        studio, {temp.path() / "first.gif", temp.path() / "second.gif"}, temp.path() / "out", task);
    EXPECT_TRUE(result.stopped);
    // The file at hand is finished whole and counted; the second is never begun, so no failure is
    // added.
    EXPECT_EQ(result.files_done, 1u);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "first_basic_loop.lsl"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out" / "second_basic_loop.lsl"));
}

// A folder is an image sequence named after the whole folder, dots and all; a GIF beside it is
// read as a GIF.
TEST(BatchProcess, EachSourceLoadsByItsOwnKind)
{
    const auto sample =
        testing_support::test_data_dir().parent_path().parent_path() / "samples" / "orbit.gif";
    TempFolder temp;
    // A folder whose name has a dot: the stem keeps the whole name, shot.v2.
    testing_support::write_image_sequence(temp.path() / "shot.v2");
    Studio studio;
    const BatchResult result =
        batch_process(studio, {temp.path() / "shot.v2", sample}, temp.path() / "out");
    EXPECT_TRUE(result.failures.empty()) << result.failures[0];
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "shot.v2_basic_loop.lsl"));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "orbit_basic_loop.lsl"));
    EXPECT_EQ(studio.settings.end_var, "11");
    // The GIF was loaded last, so no sequence files are kept from the folder.
    EXPECT_TRUE(studio.sequence_files.empty());
}

TEST(BatchProcess, ARefusedExportMakesNoFolder)
{
    const auto sample =
        testing_support::test_data_dir().parent_path().parent_path() / "samples" / "orbit.gif";
    TempFolder temp;
    Studio studio;
    studio.settings.size_var = "big"; // kept by every load, refused by every export
    const auto failures = batch_process(studio, {sample}, temp.path() / "out").failures;
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "out")) << failures[0];
}

TEST(ExportTo, ANameThatIsNotUtf8IsWrittenValidInTheScriptsAndNoted)
{
#if defined(_WIN32)
    GTEST_SKIP()
        << "Windows names are UTF-16 text: a name that is not valid UTF-8 cannot exist there";
#endif
    TempFolder temp;
    // 0xE4 is a UTF-8 lead byte that needs two continuation bytes, and 'l' is not one, so the name
    // is not valid UTF-8.
    const std::string stem = "w\xE4"
                             "lk";
    const std::vector<std::string> written = export_to(walk_studio(4), temp.path(), stem);
    ASSERT_EQ(written.size(), 2u);
    // The names returned keep the raw byte, and path_from_utf8 turns them back into the file's
    // path.
    EXPECT_EQ(read_png(temp.path() / path_from_utf8(written[0])).width(), 1024);
    const std::string script = read_file_bytes(temp.path() / path_from_utf8(written[1]));
    EXPECT_TRUE(is_valid_utf8(script));
    // The script must be valid UTF-8, so the bad byte appears there as '?'.
    EXPECT_NE(script.find("\"w?lk_sl_atlas_"), std::string::npos) << script;

    const std::string notes = export_notes(written);
    EXPECT_TRUE(notes.starts_with("The file name is not valid UTF-8 text.")) << notes;
    EXPECT_NE(notes.find("\n  w?lk_sl_atlas_"), std::string::npos) << notes;
    EXPECT_TRUE(is_valid_utf8(notes));
    // Names that are valid and unchanged by upload give no notes.
    EXPECT_EQ(export_notes({"walk_sl_atlas_1024x1024.png", "walk_basic_loop.lsl"}), "");
    // A name with invalid bytes that Second Life also changes is told of once, by the rename.
    const std::string both = export_notes({"w\xE4"
                                           "lk|_sl_atlas_1024x1024.png"});
    EXPECT_TRUE(both.starts_with("Second Life will rename these textures on upload")) << both;
    EXPECT_NE(both.find("\n  w?lk|_sl_atlas_1024x1024 -> w?lk?_sl_atlas_1024x1024\n"),
              std::string::npos)
        << both;
    // The separate UTF-8 note is left out when the rename note already lists the name.
    EXPECT_EQ(both.find("as Second Life names them"), std::string::npos) << both;
}

TEST(ExportTo, RemovesTemporariesThatAKilledExportLeftBehind)
{
    TempFolder temp;
    const std::vector<std::string> written = export_to(walk_studio(4), temp.path(), "walk");
    // Writes a cut-short file under the given name and sets its modification time `age` into the
    // past.
    const auto leave = [&](const std::string& name, std::chrono::minutes age) {
        const std::filesystem::path path = temp.path() / name;
        std::ofstream(path, std::ios::binary) << "\x89PNG cut short";
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
        return path;
    };
    const auto stale =
        leave("." + written[0] + ".0123456789ab.vantelle-partial", std::chrono::minutes(60));
    const auto stale_script =
        leave("." + written[1] + ".0123456789ab.vantelle-partial", std::chrono::minutes(60));
    // Young enough to belong to an export still running elsewhere.
    const auto running =
        leave("." + written[0] + ".ba9876543210.vantelle-partial", std::chrono::minutes(1));
    // Old, but for a name this export does not write, so it is left alone.
    const auto other = leave(".other.png.0123456789ab.vantelle-partial", std::chrono::minutes(60));

    // The second export writes the same names and removes only its own old temporaries.
    EXPECT_EQ(export_to(walk_studio(4), temp.path(), "walk"), written);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(stale_script));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(other));
}

} // namespace
} // namespace vantelle
