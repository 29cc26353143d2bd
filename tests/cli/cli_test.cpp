// Runs the built vantelle-cli end to end, as a user would.
#include "base/constants.h"
#include "export/export.h"
#include "imaging/png_io.h"
#include "sources/video_loader.h"
#include "studio/load_source.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempFolder;

struct CliRun {
    int exit_code;
    std::string out, err;
};

CliRun run_cli(const TempFolder& temp, const std::string& arguments)
{
    const auto out = temp.path() / "stdout.txt";
    const auto err = temp.path() / "stderr.txt";
    const std::string command = std::string("\"") + VANTELLE_CLI_PATH + "\" " + arguments + " >\"" +
                                out.string() + "\" 2>\"" + err.string() + "\"";
    const int status = std::system(command.c_str());
#if defined(_WIN32)
    const int code = status;
#else
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return {code, read_file_bytes(out), read_file_bytes(err)};
}

const std::string SAMPLE = std::string("\"") + VANTELLE_SAMPLE_GIF + "\"";

TEST(CliEstimate, PrintsTheThreeStatusTextsOrJson)
{
    TempFolder temp;
    const CliRun plain = run_cli(temp, "estimate " + SAMPLE + " --script-type \"Manual UV\"");
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind("Selected after cull: 12 frames\nAtlas count: 1\n", 0), 0u)
        << plain.out;
    EXPECT_NE(plain.out.find("Crop box: L0 T0 R96 B96\n\nManual UV mode is enabled.\n"),
              std::string::npos);
    EXPECT_NE(plain.out.find("\n\nFrames: 12   Current frame: 1 / 12   Size: 96 x 96\n"),
              std::string::npos);

    const CliRun json =
        run_cli(temp, "estimate " + SAMPLE + " --json --start 2 --end 6 --crop 10,10,60,50");
    ASSERT_EQ(json.exit_code, 0) << json.err;
    EXPECT_NE(json.out.find("\"estimate\": \"Selected after cull: 5 frames\\n"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("Crop box: L10 T10 R60 B50\""), std::string::npos);
    EXPECT_NE(json.out.find("\"warning_style\": \"warning\""), std::string::npos);
    EXPECT_NE(json.out.find("\"fps\": \"14.286\", \"frame_count\": 12, \"durations_ms\": [70, 70"),
              std::string::npos);
    EXPECT_NE(json.out.find("\"pot_height\": false, \"keep_motion\": false}"), std::string::npos);

    // The two Second Life aids show in the layout: 12 frames of 96 x 96 make 1024 x 768, which
    // becomes 1024 x 1024 with a power-of-two height.
    const CliRun pot = run_cli(temp, "estimate " + SAMPLE + " --json --pot --keep-motion");
    ASSERT_EQ(pot.exit_code, 0) << pot.err;
    EXPECT_NE(pot.out.find("Atlas: 1024 x 1024\\n"), std::string::npos) << pot.out;
    EXPECT_NE(pot.out.find("\"pot_height\": true, \"keep_motion\": true}"), std::string::npos);
}

TEST(CliConvert, WritesTheAtlasAndScriptsAndListsThem)
{
    TempFolder temp;
    const CliRun run =
        run_cli(temp, "convert " + SAMPLE + " -o \"" + (temp.path() / "out").string() +
                          "\" --atlas-size 512 --ping-pong --fps 12");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "orbit_sl_atlas_512x384.png\norbit_basic_loop.lsl\norbit_ping_pong.lsl\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_png(temp.path() / "out" / "orbit_sl_atlas_512x384.png").size(),
              (Size{512, 384}));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        TempFolder temp;
        const CliRun run = run_cli(temp, "convert \"" + video.string() + "\" -o \"" +
                                             (temp.path() / "cli").string() + "\" " + c.flags);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        Studio studio;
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
        EXPECT_EQ(run.out, listed);
    }
}

TEST(CliConvert, WarnsOnStandardErrorWhenSecondLifeWouldRenameTheTexture)
{
    TempFolder temp;
    // Plain ASCII, so the name reaches the program intact through any shell; too long is enough.
    const std::string stem = "orbit_with_a_name_far_too_long_for_a_second_life";
    std::filesystem::copy_file(VANTELLE_SAMPLE_GIF, temp.path() / (stem + ".gif"));
    const CliRun run =
        run_cli(temp, "convert \"" + (temp.path() / (stem + ".gif")).string() + "\" -o \"" +
                          (temp.path() / "out").string() + "\" --atlas-size 512 --quiet");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Second Life will rename these textures on upload", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\n  " + stem + "_sl_atlas_512x384 -> " + stem + "_sl_atlas_512x3\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / (stem + "_sl_atlas_512x384.png")));
}

TEST(CliErrors, UseTheWindowsWordsAndExitCodes)
{
    TempFolder temp;
    std::ofstream(temp.path() / "bad.gif") << "nope";
    const CliRun load = run_cli(temp, "convert \"" + (temp.path() / "bad.gif").string() +
                                          "\" -o \"" + (temp.path() / "o").string() + "\"");
    EXPECT_EQ(load.exit_code, 1);
    EXPECT_EQ(load.err.rfind("Could not load file:\n", 0), 0u) << load.err;

    const CliRun usage = run_cli(temp, "estimate " + SAMPLE + " --columns 7");
    EXPECT_EQ(usage.exit_code, 2);
    const CliRun range = run_cli(temp, "estimate " + SAMPLE + " --end 12");
    EXPECT_EQ(range.exit_code, 2) << range.err;

    const CliRun export_failure = run_cli(temp, "convert " + SAMPLE + " -o \"" +
                                                    (temp.path() / "e").string() + "\" --fps inf");
    EXPECT_EQ(export_failure.exit_code, 1);
    EXPECT_EQ(export_failure.err, "Export failed:\nFPS must be a finite number.\n");
}

// A folder is no source whatever its name ends with; before, its size read as 2^63 - 1 and the
// load ran out of memory.
TEST(CliErrors, SayAnInputIsAFolder)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.path() / "x.gif");
    const CliRun run = run_cli(temp, "convert \"" + (temp.path() / "x.gif").string() + "\" -o \"" +
                                         (temp.path() / "o").string() + "\"");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "Could not load file:\nx.gif is a folder, not a GIF or video file.\n");
}

TEST(CliBatch, ReportsFailuresAndExitsWithOne)
{
    TempFolder temp;
    std::ofstream(temp.path() / "bad.gif") << "nope";
    const CliRun run =
        run_cli(temp, "batch " + SAMPLE + " \"" + (temp.path() / "bad.gif").string() + "\" -o \"" +
                          (temp.path() / "out").string() + "\" --quiet");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out.rfind("Batch finished with errors:\nbad.gif: ", 0), 0u) << run.out;
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "out" / "orbit_basic_loop.lsl"));
}

TEST(CliExtract, WritesEveryFrameAndPrintsDurations)
{
    TempFolder temp;
    const CliRun run =
        run_cli(temp, "extract " + SAMPLE + " -o \"" + (temp.path() / "f").string() + "\"");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string expected;
    for (int i = 0; i < 12; ++i)
        expected += "70\n";
    EXPECT_EQ(run.out, expected);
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
        ASSERT_EQ(estimate.exit_code, 0) << estimate.err;
        const CliRun convert =
            run_cli(temp, "convert " + SAMPLE + " -o \"" + folder + "\"" + flags);
        EXPECT_EQ(convert.exit_code, 1);
        const std::string refusal = convert.err.substr(convert.err.find('\n') + 1);
        ASSERT_FALSE(refusal.empty()) << convert.err;
        EXPECT_NE(estimate.out.find("\"warning\": \"" + refusal.substr(0, refusal.size() - 1) +
                                    "\", \"warning_style\": \"warning\""),
                  std::string::npos)
            << estimate.out << convert.err;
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
    EXPECT_TRUE(std::filesystem::exists(out / "orbit_sl_atlas_1024x512_part_06.png"));

    // A refused export removes nothing.
    EXPECT_EQ(run_cli(temp, convert + "--max-frames 4 --clean --fps inf").exit_code, 1);
    EXPECT_TRUE(std::filesystem::exists(out / "orbit_sl_atlas_1024x512_part_06.png"));

    const CliRun cleaned = run_cli(temp, convert + "--max-frames 4 --clean");
    ASSERT_EQ(cleaned.exit_code, 0) << cleaned.err;
    EXPECT_EQ(cleaned.err.rfind("Removed atlases of orbit left by an earlier export:\n", 0), 0u)
        << cleaned.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{
                  "orbit2_sl_atlas_1024x512.png", "orbit_basic_loop.lsl",
                  "orbit_multi_atlas_controller.lsl", "orbit_sl_atlas_1024x1024_part_01.png",
                  "orbit_sl_atlas_1024x1024_part_02.png", "orbit_sl_atlas_1024x1024_part_03.png"}));
}

} // namespace
} // namespace vantelle
