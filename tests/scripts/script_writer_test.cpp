/*
 * Tests write_scripts, which builds the ticked single-atlas scripts and, for more than one atlas,
 * a controller, writes them into a folder and returns their names in writing order. It also tests
 * script_file_names, which predicts those names without writing, playback_rate, which parses the
 * FPS text, and check_playback_rate, which refuses rates a controller cannot time. Helpers read
 * golden files, give them this system's line ends, take the first WALK atlases and list a folder's
 * names. The cases cover byte-exact contents, tidy text, replacing earlier files, a write failure
 * partway through, stems that are not UTF-8, and refusals that leave the folder empty.
 */
#include "scripts/script_writer.h"

#include "base/error.h"
#include "base/path_text.h"
#include "base/utf8_text.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file_bytes;
using testing_support::TempFolder;
using testing_support::test_data_dir;

std::string golden(const std::string& name)
{
    return read_file_bytes(test_data_dir() / "scripts" / (name + ".lsl"));
}

// A golden script as this system writes it: with "\r\n" line ends on Windows.
std::string golden_as_written(const std::string& name)
{
    // On Windows each '\n' gets a '\r' before it; elsewhere the golden bytes pass through
    // unchanged.
    std::string written;
    for (const char c : golden(name)) {
#ifdef _WIN32
        if (c == '\n')
            written += '\r';
#endif
        written += c;
    }
    return written;
}

// The same three atlases as the golden "walk" scripts (face ALL_SIDES, FPS 10 by default).
const std::vector<std::string> WALK_NAMES = {
    "walk_sl_atlas_1024x1024_part_01.png",
    "walk_sl_atlas_1024x1024_part_02.png",
    "walk_sl_atlas_1024x1024_part_03.png",
};
const std::vector<ChunkLayout> WALK_LAYOUTS = {{8, 8, 64}, {8, 8, 64}, {4, 4, 16}};

// n must be at most 3, the size of WALK_NAMES; the iterator arithmetic is not checked.
std::vector<std::string> first_atlases(std::size_t n)
{
    return {WALK_NAMES.begin(), WALK_NAMES.begin() + static_cast<std::ptrdiff_t>(n)};
}
std::vector<ChunkLayout> first_layouts(std::size_t n)
{
    return {WALK_LAYOUTS.begin(), WALK_LAYOUTS.begin() + static_cast<std::ptrdiff_t>(n)};
}

// A set, so comparisons ignore directory order. Names are converted with path_to_utf8 so they
// compare with the UTF-8 strings the writer returns.
std::set<std::string> folder_listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.insert(path_to_utf8(e.path().filename()));
    return names;
}

// Binary mode, so seeded files hold exactly these bytes with no line-end translation.
void write_bytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(WriteScripts, WritesTheTickedScriptsThenTheControllerInOrder)
{
    struct Row {
        const char* script_type;
        bool basic, pingpong, oneshot;
        std::size_t atlases;
        std::vector<std::string> files;
    };
    // Order is basic loop, ping-pong, one-shot, then the controller, which appears only for more
    // than one atlas. With no mode ticked and one atlas, nothing is written. Only the exact text
    // "Manual UV" selects that family; "manual uv" gets the texture-animation names.
    const Row table[] = {
        {"llSetTextureAnim", true, false, false, 1, {"walk_basic_loop.lsl"}},
        {"llSetTextureAnim", false, false, false, 1, {}},
        {"llSetTextureAnim", false, false, false, 2, {"walk_multi_atlas_controller.lsl"}},
        {"Manual UV", false, false, false, 2, {"walk_manual_uv_multi_atlas_controller.lsl"}},
        {"Manual UV",
         false,
         true,
         true,
         1,
         {"walk_manual_uv_ping_pong.lsl", "walk_manual_uv_one_shot.lsl"}},
        {"llSetTextureAnim",
         true,
         true,
         true,
         3,
         {"walk_basic_loop.lsl", "walk_ping_pong.lsl", "walk_one_shot.lsl",
          "walk_multi_atlas_controller.lsl"}},
        {"Manual UV",
         true,
         true,
         true,
         3,
         {"walk_manual_uv_basic_loop.lsl", "walk_manual_uv_ping_pong.lsl",
          "walk_manual_uv_one_shot.lsl", "walk_manual_uv_multi_atlas_controller.lsl"}},
        // Only the exact text selects the manual-UV family.
        {"manual uv",
         true,
         false,
         false,
         2,
         {"walk_basic_loop.lsl", "walk_multi_atlas_controller.lsl"}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.script_type << " " << r.basic << r.pingpong
                                        << r.oneshot << ", " << r.atlases << " atlases");
        TempFolder folder("vantelle-scripts");
        ExportSettings s;
        s.script_type_var = r.script_type;
        s.script_basic_var = r.basic;
        s.script_pingpong_var = r.pingpong;
        s.script_oneshot_var = r.oneshot;
        EXPECT_EQ(write_scripts(folder.path(), "walk", first_atlases(r.atlases),
                                first_layouts(r.atlases), s),
                  r.files);
        // Equal sets mean the writer left no extra file in the folder.
        EXPECT_EQ(folder_listing(folder.path()),
                  std::set<std::string>(r.files.begin(), r.files.end()));
        // What an estimate names before anything is written.
        EXPECT_EQ(script_file_names("walk", r.atlases, s), r.files);
    }
}

TEST(WriteScripts, FilesHoldTheBuiltTextsForTheFirstAtlasAndTheController)
{
    struct Row {
        const char* script_type;
        std::vector<std::pair<std::string, std::string>> file_and_golden;
    };
    // Each file must match byte for byte the golden that the golden test builds from the same
    // three WALK atlases.
    const Row table[] = {
        {"llSetTextureAnim",
         {{"walk_basic_loop.lsl", "anim_basic_walk"},
          {"walk_ping_pong.lsl", "anim_pingpong_walk"},
          {"walk_one_shot.lsl", "anim_oneshot_walk"},
          {"walk_multi_atlas_controller.lsl", "anim_controller_walk3"}}},
        {"Manual UV",
         {{"walk_manual_uv_basic_loop.lsl", "manual_uv_basic_walk"},
          {"walk_manual_uv_ping_pong.lsl", "manual_uv_pingpong_walk"},
          {"walk_manual_uv_one_shot.lsl", "manual_uv_oneshot_walk"},
          {"walk_manual_uv_multi_atlas_controller.lsl", "manual_uv_controller_walk3"}}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.script_type);
        TempFolder folder("vantelle-scripts");
        ExportSettings s;
        s.script_type_var = r.script_type;
        // The basic loop is already ticked by default, as the later tests with default settings
        // show, so all three modes and the controller are written.
        s.script_pingpong_var = s.script_oneshot_var = true;
        write_scripts(folder.path(), "walk", WALK_NAMES, WALK_LAYOUTS, s);
        for (const auto& [file, golden_name] : r.file_and_golden) {
            SCOPED_TRACE(file);
            const std::string bytes = read_file_bytes(folder.path() / file);
            // Plain UTF-8 text: no byte-order mark, "\n" line ends on this system.
            ASSERT_GE(bytes.size(), 3u);
            EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
#ifdef _WIN32
            std::string expected;
            for (char c : golden(golden_name))
                expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
            EXPECT_EQ(bytes, expected);
#else
            EXPECT_EQ(bytes, golden(golden_name));
            // Outside Windows no '\r' may appear anywhere.
            EXPECT_EQ(bytes.find('\r'), std::string::npos);
#endif
        }
    }
}

TEST(WriteScripts, WrittenTextsAreTidyLines)
{
    TempFolder folder("vantelle-scripts");
    // A non-ASCII stem; every returned name must start with the stem followed by '_'.
    const std::string stem = "gr\xC3\xB6\xC3\x9F"
                             "e"; // a non-ASCII stem names the files
    for (const char* type : {"llSetTextureAnim", "Manual UV"}) {
        ExportSettings s;
        s.script_type_var = type;
        s.script_pingpong_var = s.script_oneshot_var = true;
        s.fps_var = "23.976";
        s.face_var = "4";
        for (const std::string& name :
             write_scripts(folder.path(), stem, WALK_NAMES, WALK_LAYOUTS, s)) {
            SCOPED_TRACE(name);
            EXPECT_EQ(name.rfind(stem + "_", 0), 0u);
            std::string text = read_file_bytes(folder.path() / path_from_utf8(name));
#ifdef _WIN32
            // Dropping '\r' on Windows lets the checks below look at the text itself.
            std::erase(text, '\r'); // the line separator is checked against the golden files
#endif
            ASSERT_FALSE(text.empty());
            // Each script ends with a closing brace and one line end.
            EXPECT_EQ(text.substr(text.size() - 2), "}\n");
            EXPECT_EQ(text.find('\t'), std::string::npos);
            EXPECT_EQ(text.find('\r'), std::string::npos);
            EXPECT_EQ(text.find(" \n"), std::string::npos);
            // At most one blank line in a row.
            EXPECT_EQ(text.find("\n\n\n"), std::string::npos);
            EXPECT_EQ(text.find("\xC2\xAB"), std::string::npos); // no unfilled placeholder
        }
    }
    // Both families write four files each (three modes and a controller) into the same folder with
    // different names: 8 in all.
    EXPECT_EQ(folder_listing(folder.path()).size(), 8u);
}

TEST(WriteScripts, ASecondExportReplacesSameNamesAndLeavesTheRest)
{
    TempFolder folder("vantelle-scripts");
    // 20000 bytes is longer than the new script, so the writer must truncate the old file rather
    // than leave its tail behind.
    const std::string long_old_text(20000, 'x'); // longer than the new script: must be cut
    const std::vector<std::pair<std::string, std::string>> earlier = {
        {"walk_basic_loop.lsl", long_old_text},
        {"walk_manual_uv_one_shot.lsl", "other family"},
        {"walk_multi_atlas_controller.lsl", "from a split export"},
        {"walk_sl_atlas_1024x1024.png", "atlas"}};
    for (const auto& [name, bytes] : earlier)
        write_bytes(folder.path() / name, bytes);

    const ExportSettings defaults;
    // Defaults with one atlas tick only the basic loop and need no controller.
    EXPECT_EQ(write_scripts(folder.path(), "walk", first_atlases(1), first_layouts(1), defaults),
              std::vector<std::string>{"walk_basic_loop.lsl"});

    EXPECT_EQ(read_file_bytes(folder.path() / "walk_basic_loop.lsl"),
              golden_as_written("anim_basic_walk"));
    // Index 0 was replaced. The other family's script, the stale controller and the image keep
    // their bytes, and the listing size shows nothing was added or removed.
    for (std::size_t i = 1; i < earlier.size(); ++i) {
        SCOPED_TRACE(earlier[i].first);
        EXPECT_EQ(read_file_bytes(folder.path() / earlier[i].first), earlier[i].second);
    }
    EXPECT_EQ(folder_listing(folder.path()).size(), earlier.size());
}

TEST(WriteScripts, AFileThatCannotBeWrittenStopsTheWriter)
{
    ExportSettings s;
    s.script_pingpong_var = s.script_oneshot_var = true;

    TempFolder folder("vantelle-scripts");
    // A folder in the way of the second file: earlier files stay, later ones are not written.
    fs::create_directory(folder.path() / "walk_ping_pong.lsl");
    try {
        write_scripts(folder.path(), "walk", WALK_NAMES, WALK_LAYOUTS, s);
        ADD_FAILURE() << "no Error thrown";
    } catch (const Error& e) {
        // The error message names the file that could not be written.
        EXPECT_NE(std::string(e.what()).find("walk_ping_pong.lsl"), std::string::npos) << e.what();
    }
    EXPECT_EQ(folder_listing(folder.path()),
              (std::set<std::string>{"walk_basic_loop.lsl", "walk_ping_pong.lsl"}));

    // A folder that does not exist also throws.
    EXPECT_THROW(write_scripts(folder.path() / "missing", "walk", WALK_NAMES, WALK_LAYOUTS, s),
                 Error);
}

TEST(WriteScripts, NamesThatAreNotUtf8AreWrittenAsValidText)
{
#if defined(_WIN32)
    GTEST_SKIP()
        << "Windows names are UTF-16 text: a name that is not valid UTF-8 cannot exist there";
#endif
    TempFolder folder("vantelle-scripts");
    ExportSettings s;
    s.script_oneshot_var = true;
    // A Latin-1 "é" and a cut-off three-byte character, as Linux file names may hold them.
    const std::string stem = "caf\xE9_\xE2\x9C";
    const std::vector<std::string> names = {stem + "_sl_atlas_1024x1024_part_01.png",
                                            stem + "_sl_atlas_1024x1024_part_02.png"};
    const std::vector<std::string> written =
        write_scripts(folder.path(), stem, names, first_layouts(2), s);
    // Two atlases with default settings plus one-shot give the basic loop, the one-shot script and
    // the controller.
    ASSERT_EQ(written.size(), 3u);
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        // The files keep the names they were given; only their texts change.
        const std::string text = read_file_bytes(folder.path() / path_from_utf8(name));
        EXPECT_TRUE(is_valid_utf8(text));
        // Each script quotes the texture name with every invalid byte as '?': one mark for the
        // single byte and two for the cut-off sequence, while the file names themselves stay as
        // given.
        EXPECT_NE(text.find("\"caf?_??_sl_atlas_1024x1024_part_01\""), std::string::npos) << text;
    }
    // The controller, written last, also names the second atlas the same way.
    EXPECT_NE(read_file_bytes(folder.path() / path_from_utf8(written.back()))
                  .find("\"caf?_??_sl_atlas_1024x1024_part_02\""),
              std::string::npos);
}

TEST(WriteScripts, AnInfiniteRateWritesNothing)
{
    TempFolder folder("vantelle-scripts");
    ExportSettings s;
    s.fps_var = "inf";
    EXPECT_THROW(write_scripts(folder.path(), "walk", WALK_NAMES, WALK_LAYOUTS, s), Error);
    // The infinite rate is refused before any file is created.
    EXPECT_TRUE(folder_listing(folder.path()).empty());
}

TEST(PlaybackRate, ParsesWithFallbackAndFloor)
{
    struct Row {
        const char* text;
        double rate;
    };
    // Unparsable or empty text falls back to 10. Zero, NaN, negative infinity and anything below
    // 0.1 are floored to 0.1. Other values are kept exactly.
    const Row table[] = {{"10", 10.0}, {"abc", 10.0}, {"", 10.0},    {"0", 0.1},
                         {"nan", 0.1}, {"-inf", 0.1}, {"0.05", 0.1}, {"12.3456", 12.3456}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        ExportSettings s;
        s.fps_var = r.text;
        EXPECT_EQ(playback_rate(s), r.rate);
    }
    ExportSettings s;
    s.fps_var = "inf";
    EXPECT_THROW(playback_rate(s), Error);
    // LSL floats end near 3.4e38; a larger literal would read as infinity in-world.
    s.fps_var = "3.4e38";
    // 3.4e38 is still accepted, but 3.5e38 is above the float range and is refused like infinity.
    EXPECT_EQ(playback_rate(s), 3.4e38);
    s.fps_var = "3.5e38";
    EXPECT_THROW(playback_rate(s), Error);
}

TEST(CheckPlaybackRate, RefusesRatesThatWouldStopTheControllersTimer)
{
    struct Row {
        const char* fps;
        const char* type;
        std::vector<int> counts;
        bool refused;
    };
    // counts holds the frame count of each atlas. At 1e6 FPS a 1-frame atlas lasts 0.000001 s and
    // is refused. A 64-frame atlas lasts 0.000064 s, which rounds to 0.0001 at four decimals and
    // is accepted. At 2e6, 64 frames last 0.000032 s, which rounds to 0.0000 and is refused. The
    // 1e39 row is refused because its rate is above the float range.
    const Row table[] = {
        // One frame at a million FPS lasts 0.000001 s, which prints as 0.0000.
        {"1e6", "llSetTextureAnim", {64, 1}, true},
        {"1e6", "llSetTextureAnim", {64, 64}, false},
        {"2e6", "llSetTextureAnim", {64, 64}, true},
        {"1e6", "llSetTextureAnim", {1}, false}, // no controller for a single atlas
        {"1e9", "Manual UV", {64, 1}, false},    // its controller takes the rate, not durations
        {"1e39", "Manual UV", {64}, true},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.fps << " " << r.type << " " << r.counts.size());
        ExportSettings s;
        s.fps_var = r.fps;
        s.script_type_var = r.type;
        if (r.refused)
            EXPECT_THROW(check_playback_rate(s, r.counts), Error);
        else
            EXPECT_NO_THROW(check_playback_rate(s, r.counts));
    }
    // The refusal names the atlas that would be too short, in words a user reads.
    ExportSettings one_frame;
    // The default script type is texture animation, whose controller uses atlas durations.
    one_frame.fps_var = "1e6";
    try {
        check_playback_rate(one_frame, {64, 1});
        ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("an atlas of 1 frame would last"), std::string::npos)
            << e.what();
    }
    // The writer refuses before it writes anything.
    TempFolder folder;
    ExportSettings s;
    s.fps_var = "1e7";
    // At 1e7 the one-frame second atlas would be too short, so the check runs before any file is
    // written.
    EXPECT_THROW(
        write_scripts(folder.path(), "walk", {"a.png", "b.png"}, {{8, 8, 64}, {1, 1, 1}}, s),
        Error);
    EXPECT_TRUE(folder_listing(folder.path()).empty());
}

} // namespace
} // namespace vantelle
