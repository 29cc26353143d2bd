// Runs the built vantelle-cli end to end, as a user would.
#include "base/constants.h"
#include "export/export.h"
#include "imaging/png_io.h"
#include "shell_run.h"
#include "sources/video_loader.h"
#include "studio/load_source.h"
#include "support/ffmpeg_tool.h"
#include "support/image_sequence.h"
#include "support/private_temp_folder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempFolder;

using CliRun = testing_support::ShellRun;

// Forwards to run_vantelle_cli; the result carries the exit code and the captured standard output
// and error that the tests check.
CliRun run_cli(const TempFolder& temp, const std::string& arguments)
{
    return testing_support::run_vantelle_cli(temp, arguments);
}

// The quotes keep the sample's path one argument when it contains spaces.
const std::string SAMPLE = std::string("\"") + VANTELLE_SAMPLE_GIF + "\"";

TEST(CliEstimate, PrintsTheThreeStatusTextsOrJson)
{
    TempFolder temp;
    // "Manual UV" is quoted because the setting's name has a space.
    const CliRun plain = run_cli(temp, "estimate " + SAMPLE + " --script-type \"Manual UV\"");
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // rfind(text, 0) == 0 is a starts-with test: the output must begin with these two lines.
    EXPECT_EQ(plain.out.rfind("Selected after cull: 12 frames\nAtlas count: 1\n", 0), 0u)
        << plain.out;
    EXPECT_NE(plain.out.find("Crop box: L0 T0 R96 B96\n\nManual UV mode is enabled.\n"),
              std::string::npos);
    EXPECT_NE(plain.out.find("\n\nFrames: 12   Current frame: 1 / 12   Size: 96 x 96\n"),
              std::string::npos);

    const CliRun json =
        run_cli(temp, "estimate " + SAMPLE + " --json --start 2 --end 6 --crop 10,10,60,50");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // Frames 2 through 6 inclusive are 5 frames. Inside JSON the estimate text is one string, so
    // its line breaks appear as \n escapes and the search text escapes them too.
    EXPECT_NE(json.out.find("\"estimate\": \"Selected after cull: 5 frames\\n"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("Crop box: L10 T10 R60 B50\""), std::string::npos);
    EXPECT_NE(json.out.find("\"warning_style\": \"warning\""), std::string::npos);
    // Every one of the sample's frames lasts 70 ms, and 1000 / 70 = 14.2857 is shown to three
    // decimals as the string "14.286".
    EXPECT_NE(json.out.find("\"fps\": \"14.286\", \"frame_count\": 12, \"durations_ms\": [70, 70"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"pot_height\": false, \"keep_motion\": false, "), std::string::npos);

    // The two Second Life aids show in the layout: 12 frames of 96 x 96 make 1024 x 768, which
    // becomes 1024 x 1024 with a power-of-two height.
    const CliRun pot = run_cli(temp, "estimate " + SAMPLE + " --json --pot --keep-motion");
    ASSERT_EQ(pot.exit_code, 0) << pot.err;
    // With --pot the 768-pixel height becomes 1024, the next power of two.
    EXPECT_NE(pot.out.find("Atlas: 1024 x 1024\\n"), std::string::npos) << pot.out;
    EXPECT_NE(pot.out.find("\"pot_height\": true, \"keep_motion\": true, "), std::string::npos);
}

// Scripts read the keys estimate --json always had, in their order; the figures behind the
// texts follow them.
TEST(CliEstimate, JsonAddsTheFiguresAfterTheKeysScriptsRead)
{
    TempFolder temp;
    const CliRun run = run_cli(temp, "estimate " + SAMPLE +
                                         " --json --split --max-frames 5 --fps 0 --crop 0,0,96,90");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // ordered_json keeps the keys in the order printed, which the key list below checks; plain
    // json would sort them.
    const nlohmann::ordered_json got = nlohmann::ordered_json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& item : got.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"estimate", "warning", "warning_style", "info", "fps",
                                        "frame_count", "durations_ms", "pot_height", "keep_motion",
                                        "playback_fps", "selected_frames", "atlas_count", "layout",
                                        "crop", "atlases", "warnings", "guidance", "upload"}));
    // The fps text is echoed as given, while playback_fps is the rate the scripts play at.
    EXPECT_EQ(got["fps"], "0");
    EXPECT_EQ(got["playback_fps"], 0.1); // what the scripts play at, as a number
    EXPECT_EQ(got["selected_frames"], 12);
    // Twelve frames at most 5 to an atlas split as 5 + 5 + 2.
    EXPECT_EQ(got["atlas_count"], 3);
    // The figures the estimate's lines are written from.
    EXPECT_NE(got["estimate"].get<std::string>().find(
                  "Atlas: 1024 x 735\nGrid: 4 columns x 3 rows\nCell size: 256 x 245px\n"),
              std::string::npos);
    // 4 columns of 256 make 1024, and 3 rows of 245 make 735; 12 cells hold 12 frames, so none are
    // unused.
    EXPECT_EQ(got["layout"], nlohmann::ordered_json::parse(
                                 R"({"columns": 4, "rows": 3, "cell_width": 256,
                                     "cell_height": 245, "atlas_width": 1024,
                                     "atlas_height": 735, "unused_cells": 0})"));
    EXPECT_EQ(got["crop"],
              nlohmann::ordered_json::parse(R"({"left": 0, "top": 0, "right": 96, "bottom": 90})"));
    // Each chunk as the export lays it out, not the one-atlas estimate.
    ASSERT_EQ(got["atlases"].size(), 3u);
    // The last chunk holds the leftover 2 frames, laid out in 2 columns.
    EXPECT_EQ(got["atlases"][2]["frame_count"], 2);
    EXPECT_EQ(got["atlases"][2]["columns"], 2);
    std::vector<std::string> codes;
    for (const auto& warning : got["warnings"]) {
        codes.push_back(warning["code"]);
        EXPECT_FALSE(warning["text"].get<std::string>().empty());
    }
    // Warnings come as code and text, in this order.
    EXPECT_EQ(codes, (std::vector<std::string>{"uneven_grid", "setting_replaced"}));
    EXPECT_EQ(got["guidance"],
              nlohmann::ordered_json::array(
                  {"Put one script in the prim: orbit_multi_atlas_controller.lsl. It plays the 3 "
                   "atlases in turn; the single-atlas scripts cannot play a split export."}));
    // One line per distinct upload, then the number of textures; three atlases here.
    EXPECT_EQ(got["upload"],
              nlohmann::ordered_json::array(
                  {"Uploads as 1024 x 128: 34 % of rows lost; turn on Power-of-two atlas height",
                   "Uploads as 1024 x 512: stretched from 1024 x 489", "3 textures to upload"}));

    // The atlases convert writes are those the estimate announced.
    const CliRun convert =
        run_cli(temp, "convert " + SAMPLE + " -o \"" + (temp.path() / "out").string() +
                          "\" --json --split --max-frames 5 --crop 0,0,96,90");
    // convert leaves out --fps 0; the layout checks below assume the grid does not depend on the
    // rate.
    ASSERT_EQ(convert.exit_code, 0) << convert.err;
    const nlohmann::ordered_json written = nlohmann::ordered_json::parse(convert.out);
    ASSERT_EQ(written["atlases"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& atlas = written["atlases"][i];
        for (const char* key : {"frame_count", "columns", "rows", "cell_width", "cell_height",
                                "atlas_width", "atlas_height"})
            EXPECT_EQ(atlas[key], got["atlases"][i][key]) << key;
    }
    // convert's report ends with the same guidance array that the estimate gave.
    EXPECT_EQ(written.back(), got["guidance"]);
}

// Both --json reports end with the advice on which script to use and how fast it can play; the
// estimate then says what the upload will do.
TEST(CliConvert, JsonEndsWithThePlacementGuidance)
{
    TempFolder temp;
    // 60 FPS is above what Manual UV scripts step at, so the guidance gains its second line.
    const std::string flags = " --json --script-type manual-uv --fps 60 --ping-pong";
    const std::vector<std::string> lines = {
        "Put one script in the prim: orbit_manual_uv_basic_loop.lsl or "
        "orbit_manual_uv_ping_pong.lsl. They are alternatives; a prim plays one texture "
        "animation at a time.",
        "Manual UV scripts step at most about 45 frames a second in-world (their timer runs at "
        "the simulator's frame rate), so this animation plays slower than its 60 FPS."};
    // Both commands get the same flags, so the guidance must match whichever command wrote it.
    for (const std::string& command :
         {"estimate " + SAMPLE,
          "convert " + SAMPLE + " -o \"" + (temp.path() / "out").string() + "\""}) {
        SCOPED_TRACE(command);
        const CliRun run = run_cli(temp, command + flags);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const nlohmann::ordered_json got = nlohmann::ordered_json::parse(run.out);
        ASSERT_FALSE(got.empty());
        // The first key tells the two reports apart: "estimate" for an estimate, "folder" for a
        // conversion.
        EXPECT_EQ(got.items().begin().key(),
                  command.starts_with("estimate") ? "estimate" : "folder");
        // Walks back from the end; an estimate ends with "upload", so it steps back one key more
        // before "guidance".
        auto last = got.end();
        --last;
        if (command.starts_with("estimate")) {
            EXPECT_EQ(last.key(), "upload");
            --last;
        }
        EXPECT_EQ(last.key(), "guidance");
        EXPECT_EQ(last.value(), nlohmann::ordered_json(lines));
        // In the object, not again on standard error.
        EXPECT_EQ(run.err, "");
    }
}

// convert --json tells another tool everything it needs to use the export.
TEST(CliConvert, JsonDescribesWhatWasWritten)
{
    TempFolder temp;
    const std::filesystem::path out = temp.path() / "out";
    // Frames 1 to 10 are 10 frames, which split at 5 make 2 atlases.
    const CliRun run = run_cli(temp, "convert " + SAMPLE + " -o \"" + out.string() +
                                         "\" --json --split --max-frames 5 --start 1 --end 10");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::ordered_json got = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(got["folder"], out.string());
    std::vector<std::string> files = got["files"];
    std::vector<std::string> on_disk;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        on_disk.push_back(entry.path().filename().string());
    // Both lists are sorted before comparing because directory_iterator gives no set order.
    std::sort(files.begin(), files.end());
    std::sort(on_disk.begin(), on_disk.end());
    EXPECT_EQ(files, on_disk);
    // A split export gets the controller script beside the basic loop.
    EXPECT_EQ(got["scripts"],
              nlohmann::ordered_json::parse(
                  R"(["orbit_basic_loop.lsl", "orbit_multi_atlas_controller.lsl"])"));
    EXPECT_EQ(got["playback_fps"], 14.286);
    std::vector<int> indices;
    for (const auto& atlas : got["atlases"]) {
        const std::string file = atlas["file"];
        SCOPED_TRACE(file);
        // Each listed atlas must decode to exactly the width and height the report gives it.
        EXPECT_EQ(read_png(out / file).size(),
                  (Size{atlas["atlas_width"].get<int>(), atlas["atlas_height"].get<int>()}));
        EXPECT_EQ(atlas["durations_ms"].size(), atlas["frame_count"].get<std::size_t>());
        for (const auto& duration : atlas["durations_ms"])
            EXPECT_EQ(duration, 70);
        for (const auto& index : atlas["frame_indices"])
            indices.push_back(index);
    }
    // Chained across the atlases, the frame indices run 1 to 10 in order, none dropped or
    // repeated.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The temporary folder of the runs below, whose spooled copies of standard input must be gone
// when each run ends.
class StandardInputRun : public testing::Test {
protected:
    // Tests call this after each run, failing ones too.
    bool spool_is_empty() const { return spool_.is_empty(); }

    // Holds the runs' output folders; the spool is kept in its own folder.
    TempFolder temp_;

private:
    testing_support::PrivateTempFolder spool_;
};

// "-" reads standard input; the shell's < feeds it the sample, and the files take the stem
// "stdin".
TEST_F(StandardInputRun, ConvertsAGifPipedIn)
{
    const CliRun run = run_cli(temp_, "convert - -o \"" + (temp_.path() / "out").string() +
                                          "\" --atlas-size 512 < " + SAMPLE);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // At --atlas-size 512 the 12 frames fit one 512 x 384 atlas.
    EXPECT_EQ(run.out, "stdin_sl_atlas_512x384.png\nstdin_basic_loop.lsl\n");
    EXPECT_TRUE(read_file_bytes(temp_.path() / "out" / "stdin_sl_atlas_512x384.png").size() > 0);
    EXPECT_TRUE(spool_is_empty());
}

// No name tells a video from a GIF: the first bytes do.
TEST_F(StandardInputRun, ReadsAVideoPipedIn)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    // Only the bytes arrive, yet the frame count is the video's own 20.
    const CliRun run = run_cli(temp_, "estimate - --json < \"" + video.string() + "\"");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::ordered_json got = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(got["frame_count"], 20);
    EXPECT_TRUE(spool_is_empty());
}

TEST_F(StandardInputRun, SaysWhatIsWrongWithTheInput)
{
    struct Row {
        const char* input;
        const char* err;
    };
    // Each input follows "estimate - <": /dev/null gives an empty standard input, and in the
    // second row only the quoted path is redirected, so --end 12 still reaches the program as an
    // option.
    const Row table[] = {
        {"/dev/null", "vantelle-cli: Could not load file: -: standard input is empty; pipe a GIF "
                      "or video into it, or give the file's path\n"},
        {"\"" VANTELLE_SAMPLE_GIF "\" --end 12",
         "vantelle-cli: --end: \"12\" is not one of the frame indices 0 to 11; run with --help "
         "for more information\n"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.input);
        const CliRun run = run_cli(temp_, std::string("estimate - < ") + r.input);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_EQ(run.err, r.err);
        // Spooled input must be removed after a failed run as well.
        EXPECT_TRUE(spool_is_empty());
    }
}

TEST(CliConvert, WritesTheAtlasAndScriptsAndListsThem)
{
    TempFolder temp;
    const CliRun run =
        run_cli(temp, "convert " + SAMPLE + " -o \"" + (temp.path() / "out").string() +
                          "\" --atlas-size 512 --ping-pong --fps 12");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Standard output lists the atlas, then the scripts, one per line.
    EXPECT_EQ(run.out, "orbit_sl_atlas_512x384.png\norbit_basic_loop.lsl\norbit_ping_pong.lsl\n");
    // Standard output stays the list of files; the advice on using them goes beside it.
    EXPECT_EQ(run.err, "Put one script in the prim: orbit_basic_loop.lsl or orbit_ping_pong.lsl. "
                       "They are alternatives; a prim plays one texture animation at a time.\n");
    EXPECT_EQ(read_png(temp.path() / "out" / "orbit_sl_atlas_512x384.png").size(),
              (Size{512, 384}));
    // --fps 12 reaches the ping-pong script written with three decimals.
    EXPECT_NE(
        read_file_bytes(temp.path() / "out" / "orbit_ping_pong.lsl").find("float FPS = 12.000;"),
        std::string::npos);
}

// A video is converted without holding its pictures where the settings allow, and loaded whole
// where they read pictures (duplicate removal); either way the files are the window's.
TEST(CliConvert, WritesWhatTheWindowExportsForAVideo)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    // Each case pairs CLI flags with a function that applies the same settings to a Studio, whose
    // export_to stands for the window's export.
    const struct {
        std::string flags;
        std::function<void(Studio&)> settle;
    } cases[] = {
        {"", [](Studio&) {}},
        {"--split --max-frames 7 --crop 2,2,30,22",
         [](Studio& s) {
             s.settings.split_var = true;
             s.settings.max_frames_per_atlas_var = "7";
             s.crop_box = CropBox{2, 2, 30, 22};
         }},
        {"--cull \"Adaptive duplicate removal\"",
         [](Studio& s) { s.settings.cull_mode_var = CULL_REMOVE_DUPLICATES; }},
    };
    // For each case the CLI writes into "cli" and the Studio into "window"; each file must match
    // byte for byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        TempFolder temp;
        const CliRun run = run_cli(temp, "convert \"" + video.string() + "\" -o \"" +
                                             (temp.path() / "cli").string() + "\" " + c.flags);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        Studio studio;
        // Loading comes first, then the case's settings are applied to the loaded Studio.
        load_video(studio, video);
        c.settle(studio);
        const std::vector<std::string> names =
            export_to(studio, temp.path() / "window", "colours_25fps");
        std::string listed;
        for (const std::string& name : names) {
            listed += name + "\n";
            EXPECT_TRUE(read_file_bytes(temp.path() / "cli" / name) ==
                        read_file_bytes(temp.path() / "window" / name))
                << name;
        }
        // Standard output must list exactly export_to's names, in its order, one per line.
        EXPECT_EQ(run.out, listed);
    }
}

TEST(CliConvert, WarnsOnStandardErrorWhenSecondLifeWouldRenameTheTexture)
{
    TempFolder temp;
    // Plain ASCII, so the name reaches the program intact through any shell; too long is enough.
    const std::string stem = "orbit_with_a_name_far_too_long_for_a_second_life";
    // The copy gives the export the long stem, since atlases are named after the source file.
    std::filesystem::copy_file(VANTELLE_SAMPLE_GIF, temp.path() / (stem + ".gif"));
    const CliRun run =
        run_cli(temp, "convert \"" + (temp.path() / (stem + ".gif")).string() + "\" -o \"" +
                          (temp.path() / "out").string() + "\" --atlas-size 512 --quiet");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // --quiet empties standard output, but the rename warning still goes to standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Second Life will rename these textures on upload", 0), 0u) << run.err;
    // The renamed texture keeps the first 63 characters: 48 of the stem and 15 of
    // "_sl_atlas_512x3".
    EXPECT_NE(run.err.find("\n  " + stem + "_sl_atlas_512x384 -> " + stem + "_sl_atlas_512x3\n"),
              std::string::npos)
        << run.err;
    // On disk the atlas keeps its full name; only the upload shortens it.
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / (stem + "_sl_atlas_512x384.png")));
}

// Whether `err` is exactly one line.
bool one_line(const std::string& err) { return !err.empty() && err.find('\n') == err.size() - 1; }

TEST(CliErrors, UseTheWindowsWordsAndExitCodes)
{
    TempFolder temp;
    const std::string bad = (temp.path() / "bad.gif").string();
    // Four bytes of text, which the GIF reader refuses.
    std::ofstream(bad) << "nope";
    const CliRun load =
        run_cli(temp, "convert \"" + bad + "\" -o \"" + (temp.path() / "o").string() + "\"");
    // Exit code 1 marks input that fails to load or export, while the usage errors below give 2.
    EXPECT_EQ(load.exit_code, 1);
    EXPECT_EQ(load.err.rfind("vantelle-cli: Could not load file: " + bad + ": Not a GIF file", 0),
              0u)
        << load.err;
    EXPECT_TRUE(one_line(load.err)) << load.err;

    // 7 is outside the accepted column counts, so the value is refused as usage with exit code 2.
    const CliRun usage = run_cli(temp, "estimate " + SAMPLE + " --columns 7");
    EXPECT_EQ(usage.exit_code, 2);
    EXPECT_EQ(usage.err.rfind("vantelle-cli: estimate: --columns: \"7\" is not one of ", 0), 0u)
        << usage.err;
    EXPECT_TRUE(one_line(usage.err)) << usage.err;
    // The sample's 12 frames are numbered 0 to 11, so 12 is out of range.
    const CliRun range = run_cli(temp, "estimate " + SAMPLE + " --end 12");
    EXPECT_EQ(range.exit_code, 2) << range.err;
    EXPECT_EQ(range.err, "vantelle-cli: --end: \"12\" is not one of the frame indices 0 to 11; "
                         "run with --help for more information\n");

    const std::string folder = (temp.path() / "e").string();
    // --fps inf gets through the options and is refused at export, with exit code 1 and a message
    // naming the folder.
    const CliRun export_failure =
        run_cli(temp, "convert " + SAMPLE + " -o \"" + folder + "\" --fps inf");
    EXPECT_EQ(export_failure.exit_code, 1);
    EXPECT_EQ(export_failure.err,
              "vantelle-cli: Export failed: " + folder + ": FPS must be a finite number.\n");
}

// A name can carry a terminal's commands and line breaks; they reach the terminal escaped.
TEST(CliErrors, ShowControlCharactersInNamesEscaped)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows refuses control characters in names, and cmd.exe ends a command at a "
                    "line break";
#endif
    TempFolder temp;
    // The name holds an escape sequence, a tab and a line break, each of which must come out
    // escaped.
    std::ofstream(temp.path() / "bad\x1b[31m\tname\n.gif") << "nope";
    const CliRun run =
        run_cli(temp, "convert \"" + (temp.path() / "bad\x1b[31m\tname\n.gif").string() +
                          "\" -o \"" + (temp.path() / "o").string() + "\"");
    EXPECT_EQ(run.exit_code, 1);
    // No raw escape byte reaches the terminal, and one_line shows the line break was escaped too.
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_TRUE(one_line(run.err)) << run.err;
    // The path is joined with "/" here because this part runs only off Windows.
    EXPECT_NE(run.err.find("vantelle-cli: Could not load file: " + temp.path().string() +
                           "/bad\\x1b[31m\\tname\\n.gif: "),
              std::string::npos)
        << run.err;
}

// FFmpeg's own words say what failed inside it; the line says what to do about it.
TEST(CliErrors, WrapFfmpegsWordsInAdvice)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    const std::string notes = (temp.path() / "notes.mp4").string();
    // A text file named .mp4 goes to the video loader and fails inside FFmpeg.
    std::ofstream(notes) << "These are notes, not a video.\n";
    const CliRun run = run_cli(temp, "estimate \"" + notes + "\"");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(one_line(run.err)) << run.err;
    // The advice wraps FFmpeg's message, which is quoted at the end.
    EXPECT_EQ(run.err, "vantelle-cli: Could not load file: " + notes +
                           ": Could not open video file notes.mp4: the file may be damaged, too "
                           "large, or in a form this FFmpeg cannot decode; convert it to an "
                           "ordinary MP4 (H.264) video and load that (FFmpeg says \"Invalid data "
                           "found when processing input\").\n");
}

// The grid warning names what was loaded: a clip is no GIF.
// A WebM sticker's transparency reaches the atlas, in the streaming conversion as in the
// window's export.
TEST(CliConvert, KeepsAVideosTransparencyInTheAtlas)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    // Building the sticker needs the libvpx-vp9 encoder as well as video decoding.
    if (const auto missing = testing_support::ffmpeg_tool_unavailable("libvpx-vp9"))
        GTEST_SKIP() << *missing;
    TempFolder temp;
    const std::filesystem::path video = temp.path() / "sticker.webm";
    // One second at 10 frames a second of a 24 x 16 blue box, padded to 64 x 48 with fully
    // transparent red, encoded as yuva420p so that alpha survives.
    testing_support::run_ffmpeg_tool(
        "-f lavfi -i \"color=c=blue:s=24x16:r=10:d=1,format=rgba,pad=64:48:16:8:color=red@0\" "
        "-c:v libvpx-vp9 -pix_fmt yuva420p",
        video);
    const CliRun run = run_cli(temp, "convert \"" + video.string() + "\" -o \"" +
                                         (temp.path() / "cli").string() + "\"");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Studio studio;
    load_video(studio, video);
    const std::vector<std::string> names = export_to(studio, temp.path() / "window", "sticker");
    // Counts the PNG atlases and checks each keeps a transparent pixel and an opaque blue one; the
    // loose colour bounds allow for lossy encoding and scaling.
    int atlases = 0;
    for (const std::string& name : names) {
        EXPECT_TRUE(read_file_bytes(temp.path() / "cli" / name) ==
                    read_file_bytes(temp.path() / "window" / name))
            << name;
        if (name.ends_with(".png")) {
            ++atlases;
            const Image atlas = read_png(temp.path() / "cli" / name);
            bool clear = false, blue = false;
            for (int y = 0; y < atlas.height(); ++y)
                for (int x = 0; x < atlas.width(); ++x) {
                    const Rgba p = atlas.pixel(x, y);
                    clear = clear || p.a == 0;
                    blue = blue || (p.a == 255 && p.b > 200 && p.r < 60);
                }
            EXPECT_TRUE(clear) << name << " has no transparent pixel";
            EXPECT_TRUE(blue) << name << " lost the opaque box";
        }
    }
    // At least one PNG must have been checked, or the loop above proved nothing.
    EXPECT_GT(atlases, 0);
}

// The export aids' flags give the files the window writes with the same settings; an opaque atlas
// is asked of a source with transparency in vain, and the command says so.
TEST(CliConvert, TheExportAidsFlagsWriteWhatTheWindowWrites)
{
    struct Row {
        const char* name;
        std::filesystem::path source;
        const char* flags;
        std::string err;
    };
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    // The GIF row expects the padding cut from 40 to 16 and the opaque request declined; the video
    // row, added only when video decoding is built in, expects no warnings.
    std::vector<Row> table = {
        {"transparent GIF", VANTELLE_SAMPLE_GIF, "--sharp --bleed --padding 40 --opaque",
         "vantelle-cli: --padding 40 is too high; using 16\n"
         "vantelle-cli: --opaque: a selected frame has transparent pixels; the atlas keeps its "
         "alpha\n"},
    };
    if (video_decoding_available())
        table.push_back({"opaque video", video, "--padding 3 --opaque", ""});
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        TempFolder temp;
        const CliRun run =
            run_cli(temp, "convert \"" + r.source.string() + "\" -o \"" +
                              (temp.path() / "cli").string() + "\" --quiet " + r.flags);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, r.err);
        Studio studio;
        load_any_source(studio, r.source);
        // Only the GIF row's flags start with --sharp, so it gets sharp scaling, bleed and padding
        // 40, and the video row padding 3; both ask for an opaque atlas.
        studio.settings.sharp_scaling_var = std::string(r.flags).find("--sharp") == 0;
        studio.settings.bleed_var = studio.settings.sharp_scaling_var;
        studio.settings.cell_padding_var = studio.settings.sharp_scaling_var ? "40" : "3";
        studio.settings.opaque_atlas_var = true;
        const std::vector<std::string> names =
            export_to(studio, temp.path() / "window", export_stem(r.source));
        for (const std::string& name : names)
            EXPECT_TRUE(read_file_bytes(temp.path() / "cli" / name) ==
                        read_file_bytes(temp.path() / "window" / name))
                << name;
        // Byte 25 of a PNG is its colour type: 6 with alpha, 2 without.
        EXPECT_EQ(read_file_bytes(temp.path() / "cli" / names.front()).at(25),
                  r.err.empty() ? 2 : 6);
    }
}

TEST(CliEstimate, CallsAVideoAVideo)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    // --columns 3 brings up the grid warning, which must speak of a video and never say "This
    // GIF".
    const CliRun run = run_cli(temp, "estimate \"" + video.string() + "\" --columns 3");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("\n\nThis video uses uneven frame spacing"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("This GIF"), std::string::npos);
}

// The window's lenient readers stand; what they use instead of a flag's text is told, and it is
// what the export really uses.
TEST(CliSettings, SayWhatReplacesAValueTheReadersRefuse)
{
    TempFolder temp;
    const CliRun run =
        run_cli(temp, "convert " + SAMPLE + " -o \"" + (temp.path() / "out").string() +
                          "\" --fps abc --max-frames 0 --split --quiet");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Each replaced value is reported on its own line, in the order of the flags.
    EXPECT_EQ(run.err, "vantelle-cli: --fps abc is not a number; using 10\n"
                       "vantelle-cli: --max-frames 0 is too low; using 1\n");
    // The script plays at the replacement 10, written as 10.000.
    EXPECT_NE(read_file_bytes(temp.path() / "out" / "orbit_basic_loop.lsl").find("10.000"),
              std::string::npos);
    // One frame per atlas splits the 12 frames into 12 atlases, numbered with two digits up to
    // part_12.
    EXPECT_TRUE(
        std::filesystem::exists(temp.path() / "out" / "orbit_sl_atlas_1024x1024_part_12.png"));
}

// A video longer than the frame cap is cut; the command line says where.
TEST(CliEstimate, SaysWhereAVideoWasCut)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "long_5fps.mkv";
    const CliRun run = run_cli(temp, "estimate \"" + video.string() + "\"");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The cut is reported on standard error, and the run still exits 0.
    EXPECT_EQ(run.err, "vantelle-cli: long_5fps.mkv runs 51 s; the first 50 s (500 frames at 10 "
                       "per second) are used\n");
}

// A folder is an image sequence whatever its name ends with; one without images is named.
TEST(CliErrors, SayAFolderHoldsNoImages)
{
    TempFolder temp;
    // A folder named x.gif must still be read as an image sequence, not as a GIF.
    std::filesystem::create_directory(temp.path() / "x.gif");
    const std::string folder = (temp.path() / "x.gif").string();
    const CliRun run =
        run_cli(temp, "convert \"" + folder + "\" -o \"" + (temp.path() / "o").string() + "\"");
    EXPECT_EQ(run.exit_code, 1);
    // Only the start is fixed; the error names the folder twice.
    EXPECT_EQ(run.err.rfind("vantelle-cli: Could not load file: " + folder +
                                ": No images in the folder " + folder + ":",
                            0),
              0u)
        << run.err;
}

// A rendered sequence converts from its folder, named after it, or from its files as a shell's
// glob lists them (frame10 before frame2), named after the first frame; its transparency
// reaches the atlas.
TEST(CliConvert, WritesAnImageSequencesAtlasWithItsTransparency)
{
    TempFolder temp;
    // The sequence files go in "render", and the folder name, given with a trailing "/", becomes
    // the atlas stem.
    const std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(temp.path() / "render");
    const std::filesystem::path out = temp.path() / "out";
    const CliRun run =
        run_cli(temp, "convert \"" + (temp.path() / "render").string() + "/\" -o \"" +
                          out.string() + "\" --fps 24 --keep-motion --json");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::ordered_json got = nlohmann::ordered_json::parse(run.out);
    ASSERT_EQ(got["atlases"].size(), 1u);
    const nlohmann::ordered_json& atlas = got["atlases"][0];
    EXPECT_EQ(atlas["file"].get<std::string>().rfind("render_sl_atlas_", 0), 0u);
    EXPECT_EQ(got["fps"], "24");
    // At 24 fps, 1000 / 24 = 41.67 ms is stored as 41.
    EXPECT_EQ(atlas["durations_ms"][0], 41);
    EXPECT_EQ(atlas["frame_indices"].size(), 12u);

    // Kept motion cuts every frame to the 9 x 6 box all frames' visible pixels share, where
    // frame 5 (4 x 4, its first column transparent) shows only in the middle three columns:
    // its cell is transparent at the left edge and all but opaque in the middle.
    const Image image = read_png(out / atlas["file"].get<std::string>());
    const int cols = atlas["columns"], cell_w = atlas["cell_width"], cell_h = atlas["cell_height"];
    // Frame index 4 sits at column 4 % cols and row 4 / cols, so with 4 columns it is the first
    // cell of the second row.
    const int left = 4 % cols * cell_w, top = 4 / cols * cell_h;
    EXPECT_EQ(image.pixel(left, top + cell_h / 2).a, 0);
    EXPECT_EQ(image.pixel(left, top).a, 0);
    // Lanczos softens the three opaque columns where they meet the transparent ones.
    EXPECT_GT(image.pixel(left + cell_w / 2, top + cell_h / 2).a, 200);

    // The files in a glob's order give the same atlas.
    std::string listed;
    std::vector<std::filesystem::path> globbed = files;
    std::sort(globbed.begin(), globbed.end());
    // Sorting the paths as strings puts frame10 right after frame1 and before frame2, the order a
    // shell glob gives.
    EXPECT_EQ(globbed[1].filename(), "frame10.png");
    for (const std::filesystem::path& file : globbed)
        listed += "\"" + file.string() + "\" ";
    const std::filesystem::path listed_out = temp.path() / "listed";
    const CliRun from_files = run_cli(temp, "convert " + listed + "-o \"" + listed_out.string() +
                                                "\" --fps 24 --keep-motion --quiet");
    ASSERT_EQ(from_files.exit_code, 0) << from_files.err;
    // The listed run names its atlas after the first file, frame1, so the six letters of "render"
    // become "frame1".
    const std::string name = atlas["file"].get<std::string>().replace(0, 6, "frame1");
    EXPECT_EQ(read_file_bytes(listed_out / name),
              read_file_bytes(out / atlas["file"].get<std::string>()));

    // The trailing space in listed separates the last path from --json.
    const CliRun estimate = run_cli(temp, "estimate " + listed + "--json");
    ASSERT_EQ(estimate.exit_code, 0) << estimate.err;
    EXPECT_NE(estimate.out.find("\"frame_count\": 12"), std::string::npos) << estimate.out;
}

TEST(CliBatch, ReportsFailuresOnStandardErrorAndExitsWithOne)
{
    TempFolder temp;
    // Two files of one name: each failure names the path it was given by.
    std::filesystem::create_directory(temp.path() / "a");
    std::filesystem::copy_file(VANTELLE_SAMPLE_GIF, temp.path() / "a" / "x.gif");
    std::filesystem::create_directory(temp.path() / "b");
    std::ofstream(temp.path() / "b" / "x.gif") << "nope";
    const std::string bad = (temp.path() / "b" / "x.gif").string();
    const CliRun run =
        run_cli(temp, "batch \"" + (temp.path() / "a" / "x.gif").string() + "\" \"" + bad +
                          "\" -o \"" + (temp.path() / "out").string() + "\" --quiet");
    EXPECT_EQ(run.exit_code, 1);
    // --quiet leaves standard output empty even though one file converted.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("vantelle-cli: Batch could not convert " + bad + ": Not a GIF file", 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("\nvantelle-cli: Batch finished with errors: 1 of 2 files failed.\n"),
              std::string::npos)
        << run.err;
    // The good file is still converted despite the other's failure.
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "x_basic_loop.lsl"));
}

TEST(CliExtract, WritesEveryFrameAndPrintsDurations)
{
    TempFolder temp;
    const CliRun run =
        run_cli(temp, "extract " + SAMPLE + " -o \"" + (temp.path() / "f").string() + "\"");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string expected;
    // One line per frame: the sample's 12 frames each last 70 ms.
    for (int i = 0; i < 12; ++i)
        expected += "70\n";
    EXPECT_EQ(run.out, expected);
    // Frames are numbered from frame_0000, so the twelfth is frame_0011.
    EXPECT_EQ(read_png(temp.path() / "f" / "frame_0011.png").size(), (Size{96, 96}));
}

TEST(CliEstimate, ShowsTheFpsRefusalThatConvertGives)
{
    TempFolder temp;
    const std::string folder = (temp.path() / "new" / "out").string();
    for (const char* fps : {"inf", "1e39"}) {
        SCOPED_TRACE(fps);
        const std::string flags = std::string(" --fps ") + fps;
        const CliRun estimate = run_cli(temp, "estimate " + SAMPLE + " --json" + flags);
        // estimate still exits 0 for these rates; it shows the refusal as its warning instead.
        ASSERT_EQ(estimate.exit_code, 0) << estimate.err;
        const CliRun convert =
            run_cli(temp, "convert " + SAMPLE + " -o \"" + folder + "\"" + flags);
        EXPECT_EQ(convert.exit_code, 1);
        // "vantelle-cli: Export failed: «folder»: «refusal»"
        const std::string failed = "Export failed: " + folder + ": ";
        // The refusal is whatever follows the folder in convert's error line.
        const std::size_t at = convert.err.find(failed);
        ASSERT_NE(at, std::string::npos) << convert.err;
        const std::string refusal = convert.err.substr(at + failed.size());
        // More than the final line break, which the next check strips before searching.
        ASSERT_GT(refusal.size(), 1u) << convert.err;
        EXPECT_NE(estimate.out.find("\"warning\": \"" + refusal.substr(0, refusal.size() - 1) +
                                    "\", \"warning_style\": \"warning\""),
                  std::string::npos)
            << estimate.out << convert.err;
        // The refused convert must not create "new", the parent of its output folder.
        EXPECT_FALSE(std::filesystem::exists(temp.path() / "new")) << "refused before the folder";
    }
}

TEST(CliConvert, TellsOfAtlasesAnEarlierExportLeftAndCleanRemovesThem)
{
    TempFolder temp;
    const std::filesystem::path out = temp.path() / "out";
    const std::string convert = "convert " + SAMPLE + " -o \"" + out.string() + "\" --split ";
    // Six atlases of two frames, then three of four.
    ASSERT_EQ(run_cli(temp, convert + "--max-frames 2").exit_code, 0);
    // An atlas with another stem, orbit2, must be neither reported nor removed.
    std::ofstream(out / "orbit2_sl_atlas_1024x512.png") << "another source's atlas";
    const CliRun told = run_cli(temp, convert + "--max-frames 4 --quiet");
    ASSERT_EQ(told.exit_code, 0) << told.err;
    EXPECT_EQ(
        told.err.rfind("The folder also holds atlases of orbit that this export did not "
                       "write, left by an earlier export:\n  orbit_sl_atlas_1024x512_part_01.png\n",
                       0),
        0u)
        << told.err;
    EXPECT_NE(told.err.find("  orbit_sl_atlas_1024x512_part_06.png\nRun convert with --clean to "
                            "remove them.\n"),
              std::string::npos)
        << told.err;
    // Without --clean the earlier atlases stay on disk.
    EXPECT_TRUE(std::filesystem::exists(out / "orbit_sl_atlas_1024x512_part_06.png"));

    // A refused export removes nothing.
    EXPECT_EQ(run_cli(temp, convert + "--max-frames 4 --clean --fps inf").exit_code, 1);
    // A refused export removes no files, even with --clean.
    EXPECT_TRUE(std::filesystem::exists(out / "orbit_sl_atlas_1024x512_part_06.png"));

    const CliRun cleaned = run_cli(temp, convert + "--max-frames 4 --clean");
    ASSERT_EQ(cleaned.exit_code, 0) << cleaned.err;
    EXPECT_EQ(cleaned.err.rfind("Removed atlases of orbit left by an earlier export:\n", 0), 0u)
        << cleaned.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // Only orbit2's atlas, the two scripts and the three new parts remain.
    EXPECT_EQ(left,
              (std::vector<std::string>{
                  "orbit2_sl_atlas_1024x512.png", "orbit_basic_loop.lsl",
                  "orbit_multi_atlas_controller.lsl", "orbit_sl_atlas_1024x1024_part_01.png",
                  "orbit_sl_atlas_1024x1024_part_02.png", "orbit_sl_atlas_1024x1024_part_03.png"}));
}

} // namespace
} // namespace vantelle
