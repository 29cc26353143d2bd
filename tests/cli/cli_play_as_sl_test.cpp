// play-as-sl run end to end on an export the program wrote of the sample GIF.
#include "imaging/png_io.h"
#include "shell_run.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

namespace vantelle {
namespace {

using testing_support::run_vantelle_cli;
using testing_support::TempFolder;

// Quoting the sample GIF's path keeps it one argument when a path with spaces goes into the shell
// command each test builds.
const std::string SAMPLE = std::string("\"") + VANTELLE_SAMPLE_GIF + "\"";

// Counts the entries directly inside folder whose extension is ".png", without looking into
// subfolders. The tests compare this count with the timeline or printed lines, so each entry must
// have written exactly one picture and nothing more.
int png_count(const std::filesystem::path& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().extension() == ".png";
    return count;
}

// A positive power of two has a single set bit, which side & (side - 1) clears: 512 & 511 is 0,
// but 768 & 767 is 512. Zero and negative sides fail the first test.
bool power_of_two(int side) { return side > 0 && (side & (side - 1)) == 0; }

TEST(CliPlayAsSl, WritesWhatTheFaceShowsAndDescribesItInJson)
{
    TempFolder temp;
    const std::string out = (temp.path() / "out").string();
    const std::string frames = (temp.path() / "frames").string();
    // --ping-pong makes the export hold orbit_ping_pong.lsl, the script asked for below; the
    // ASSERT stops here if convert fails, since play-as-sl would have no export to read.
    ASSERT_EQ(
        run_vantelle_cli(temp, "convert " + SAMPLE + " -o \"" + out + "\" --ping-pong").exit_code,
        0);
    // --mip 1 is checked below as half the uploaded width, and --seconds 1.05 bounds how far the
    // timeline runs.
    const auto run = run_vantelle_cli(temp, "play-as-sl \"" + out + "\" -o \"" + frames +
                                                "\" --script orbit_ping_pong.lsl --mip 1 "
                                                "--seconds 1.05 --json");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const nlohmann::json got = nlohmann::json::parse(run.out);
    EXPECT_EQ(got["script"], "orbit_ping_pong.lsl");
    EXPECT_EQ(got["kind"], "llSetTextureAnim");
    EXPECT_EQ(got["face"], "ALL_SIDES");
    ASSERT_EQ(got["textures"].size(), 1u);
    const nlohmann::json& texture = got["textures"][0];
    const int width = texture["uploaded"]["width"], height = texture["uploaded"]["height"];
    EXPECT_TRUE(power_of_two(width) && power_of_two(height)) << texture;
    EXPECT_EQ(texture["mip"]["width"], width / 2);
    // Rows lost are the atlas rows beyond the uploaded height, never negative: an atlas 768 tall
    // uploaded at 512 loses 256, and one shorter than its upload loses 0.
    EXPECT_EQ(texture["rows_lost"], std::max(0, texture["atlas"]["height"].get<int>() - height));
    ASSERT_EQ(got["plays"].size(), 1u);
    EXPECT_EQ(got["plays"][0]["mode"], "ping-pong");
    // A cell on the uploaded texture is the uploaded height over the rows played, so with 3 rows
    // on 1024 it is about 341.33; the fraction is kept, not rounded.
    EXPECT_DOUBLE_EQ(texture["cell"]["uploaded_height"].get<double>(),
                     double(height) / got["plays"][0]["rows"].get<int>());
    const double rate = got["plays"][0]["rate"];
    // The whole texture while llSetTexture sleeps, then a frame every 1 / rate seconds.
    const nlohmann::json& timeline = got["timeline"];
    // At least the whole-texture entry and two frames, so the spacing check in the loop compares
    // two steps.
    ASSERT_GE(timeline.size(), 3u);
    EXPECT_TRUE(timeline[0]["frame"].is_null());
    EXPECT_EQ(timeline[1]["frame"], 0);
    EXPECT_DOUBLE_EQ(timeline[1]["time"].get<double>(), 0.2);
    // Index 0 is skipped because it shows no frame; entry i then starts at 0.2 + (i - 1) / rate,
    // so at rate 10 entry 3 starts at 0.4 s. Each entry's picture must decode to a non-empty
    // image.
    for (std::size_t i = 1; i < timeline.size(); ++i) {
        const nlohmann::json& entry = timeline[i];
        SCOPED_TRACE(entry.dump());
        EXPECT_NEAR(entry["time"].get<double>(), 0.2 + double(i - 1) / rate, 1e-9);
        EXPECT_FALSE(
            read_png(std::filesystem::path(frames) / entry["picture"].get<std::string>()).empty());
    }
    // The timeline stops at the last start before 1.05 s: one more step of 1 / rate would reach or
    // pass it.
    EXPECT_LT(timeline.back()["time"].get<double>(), 1.05);
    EXPECT_GE(timeline.back()["time"].get<double>() + 1.0 / rate, 1.05);
    EXPECT_EQ(png_count(frames), static_cast<int>(timeline.size()));
}

TEST(CliPlayAsSl, PrintsALinePerEntryAndRefusesWhatItCannotPlay)
{
    TempFolder temp;
    const std::string out = (temp.path() / "out").string();
    const std::string frames = (temp.path() / "frames").string();
    // Exported without --ping-pong and played without --script, yet the run must still succeed.
    ASSERT_EQ(run_vantelle_cli(temp, "convert " + SAMPLE + " -o \"" + out + "\"").exit_code, 0);
    const auto run =
        run_vantelle_cli(temp, "play-as-sl \"" + out + "\" -o \"" + frames + "\" --seconds 0.45");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_NE(line.find("whole texture"), std::string::npos) << line;
    EXPECT_NE(line.find("frame_0000.png"), std::string::npos) << line;
    // Starts at 1 for the first line, already read above.
    int count = 1;
    while (std::getline(lines, line))
        ++count;
    EXPECT_GE(count, 2);
    EXPECT_EQ(png_count(frames), count);
    // The upload note goes to standard error, so standard output holds only the entry lines
    // counted above.
    EXPECT_NE(run.err.find("uploads as"), std::string::npos) << run.err;

    // The frames folder holds only PNGs and no script, so play-as-sl stops with exit code 1.
    const auto no_script =
        run_vantelle_cli(temp, "play-as-sl \"" + frames + "\" -o \"" + frames + "\"");
    EXPECT_EQ(no_script.exit_code, 1);
    EXPECT_NE(no_script.err.find("no script"), std::string::npos) << no_script.err;
    // Exit code 2 marks a refused option value, apart from the 1 of a run that fails.
    EXPECT_EQ(run_vantelle_cli(temp, "play-as-sl \"" + out + "\" -o x --mip 5").exit_code, 2);
    EXPECT_EQ(run_vantelle_cli(temp, "play-as-sl \"" + out + "\" -o x --seconds 0").exit_code, 2);

    // A span far too long is refused before a picture is written, and before memory runs out.
    const std::pair<const char*, const char*> spans[] = {
        {"1000", "at most 10000 pictures are written; ask for fewer --seconds"},
        {"1e9", "more than 200000 times in 1e+09 seconds; play a shorter span"}};
    // Each span goes to a fresh folder that must not exist afterwards: 1000 s trips the picture
    // cap, while 1e9 s trips the cap on plays and is echoed as 1e+09.
    for (const auto& [seconds, says] : spans) {
        SCOPED_TRACE(seconds);
        const std::string elsewhere = (temp.path() / "long").string();
        const auto long_run = run_vantelle_cli(temp, "play-as-sl \"" + out + "\" -o \"" +
                                                         elsewhere + "\" --seconds " + seconds);
        EXPECT_EQ(long_run.exit_code, 1);
        EXPECT_NE(long_run.err.find(says), std::string::npos) << long_run.err;
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
    }
}

} // namespace
} // namespace vantelle
