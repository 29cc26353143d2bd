// Runs the loader over the GIF conformance data, read in place.

#include "base/constants.h"
#include "base/error.h"
#include "imaging/png_io.h"
#include "sources/gif_loader.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::gif_suite_dir;
using testing_support::read_file_bytes;

using IniSection = std::map<std::string, std::string>;
using IniFile = std::map<std::string, IniSection>;

// Strips spaces, tabs and carriage returns from both ends, so CRLF lines compare equal to plain
// ones; an all-blank string comes back empty.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    // The length runs from the first kept character through the last inclusive; e.g. "  ab \r" has
    // first 2 and last 3, so substr(2, 2) gives "ab".
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Parses a simple INI file into a map from section name to key/value pairs; a missing or
// unreadable file gives an empty map, which later at() lookups turn into std::out_of_range.
IniFile read_ini(const fs::path& path)
{
    IniFile ini;
    std::ifstream in(path);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trimmed(line);
        // Blank lines and lines starting with '#' are skipped after trimming.
        if (line.empty() || line[0] == '#')
            continue;
        // A bracketed line switches the current section; every following key lands in it until the
        // next header.
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        // Lines without '=' are ignored, only the first '=' splits so values may contain more, and
        // a repeated key in one section keeps its last value.
        if (equals != std::string::npos)
            ini[section][trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return ini;
}

// Splits a comma-separated list, trims each item and drops empty ones; e.g. "a, ,b," gives {"a",
// "b"}.
std::vector<std::string> split_list(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!trimmed(item).empty())
            items.push_back(trimmed(item));
    return items;
}

// Loads a raw RGBA dump whose byte count must equal what a width x height image holds; any other
// size throws rather than compare against a partial picture.
Image read_rgba(const fs::path& path, int width, int height)
{
    const std::string bytes = read_file_bytes(path);
    Image image(width, height);
    if (bytes.size() != image.byte_size())
        throw std::runtime_error("wrong size of " + path.string());
    std::copy(bytes.begin(), bytes.end(), image.data());
    return image;
}

// Two pixels that are both fully transparent are equal whatever their colour.
std::string compare_frames(const Image& expected, const Image& actual)
{
    // Differing dimensions are reported before any pixel is read, so the loop below never indexes
    // outside either image.
    if (expected.size() != actual.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) +
               ", expected " + std::to_string(expected.width()) + "x" +
               std::to_string(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const Rgba e = expected.pixel(x, y), a = actual.pixel(x, y);
            // Only the first mismatch in row-by-row order is described; an empty string means the
            // images match.
            if (e != a && !(e.a == 0 && a.a == 0)) {
                std::ostringstream out;
                out << "first difference at (" << x << "," << y << "): got " << int(a.r) << ","
                    << int(a.g) << "," << int(a.b) << "," << int(a.a) << " expected " << int(e.r)
                    << "," << int(e.g) << "," << int(e.b) << "," << int(e.a);
                return out.str();
            }
        }
    return "";
}

// One reference frame from the conformance data, with its delay in hundredths of a second.
struct Expected {
    Image image;
    int delay_cs = -1; // -1: the test gives no delay
};

// Frame by frame where the counts agree; otherwise the viewer merged images into one frame
// that we deliver separately, and only the final pictures are comparable.
void compare_sequences(const std::vector<Expected>& expected, const FrameList& frames,
                       bool check_delays)
{
    // An empty list would make back() below undefined, so the test stops here first.
    ASSERT_FALSE(frames.empty());
    if (frames.size() != expected.size()) {
        EXPECT_EQ(compare_frames(expected.back().image, *frames.back()->image.pixels()), "")
            << "last of " << frames.size() << " frames against last of " << expected.size();
        return;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Frame i must come from the i-th image of the file.
        EXPECT_EQ(frames[i]->original_index, static_cast<int>(i));
        EXPECT_EQ(compare_frames(expected[i].image, *frames[i]->image.pixels()), "");
        // Only positive delays are checked, converted from hundredths of a second to milliseconds;
        // e.g. a delay of 5 expects 50 ms.
        if (check_delays && expected[i].delay_cs > 0) {
            EXPECT_EQ(frames[i]->duration_ms, expected[i].delay_cs * 10);
        }
    }
}

fs::path suite_folder(const char* name) { return gif_suite_dir() / name; }

// What the loader deliberately does differently from a browser on a case with expectations.
struct Refusal {
    const char* test;
    const char* message_part;
};
// Cases listed here expect an Error whose message contains message_part instead of matching the
// reference frames.
const Refusal REFUSED_CASES[] = {
    {"no-data", "No frames found."}, // a screen with no image holds no frame to show
};

// Linear lookup by exact test name; null when the case is compared normally.
const Refusal* refusal_for(const std::string& test)
{
    for (const Refusal& r : REFUSED_CASES)
        if (test == r.test)
            return &r;
    return nullptr;
}

// Each line of TESTS names a case whose .conf gives the input file, the screen size and a comma
// list of sections, each naming a raw pixel file and an optional delay.
TEST(GifSuite, PygifCasesWithExpectedFrames)
{
    const fs::path folder = suite_folder("pygif");
    if (!fs::exists(folder / "TESTS"))
        GTEST_SKIP() << "GIF conformance data not found at " << folder;
    std::ifstream list(folder / "TESTS");
    std::string test;
    int compared = 0;
    while (std::getline(list, test)) {
        test = trimmed(test);
        if (test.empty())
            continue;
        SCOPED_TRACE(test);
        const IniFile conf = read_ini(folder / (test + ".conf"));
        // at() throws std::out_of_range when a section or key is absent, which fails the test with
        // the case name traced.
        const IniSection& config = conf.at("config");
        const std::vector<std::string> sections = split_list(config.at("frames"));
        const fs::path gif = folder / config.at("input");
        FrameList frames;
        // An empty frame list in the config marks a case with no reference pictures.
        if (sections.empty()) {
            // Invalid files and cases without a reference: an error or a picture, never a crash.
            try {
                testing_support::keep_gif(gif, frames);
                EXPECT_FALSE(frames.empty());
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()), "");
            }
            continue;
        }
        if (const Refusal* refusal = refusal_for(test)) {
            try {
                testing_support::keep_gif(gif, frames);
                // Reaching this line means keep_gif returned without throwing.
                ADD_FAILURE() << "expected the loader to refuse this file";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(refusal->message_part), std::string::npos)
                    << e.what();
            }
            continue;
        }
        const int width = std::stoi(config.at("width"));
        const int height = std::stoi(config.at("height"));
        std::vector<Expected> expected;
        for (const std::string& name : sections) {
            const IniSection& section = conf.at(name);
            // Every reference frame is a full-screen RGBA dump of the size given in the config.
            Expected frame{read_rgba(folder / section.at("pixels"), width, height)};
            if (section.count("delay"))
                frame.delay_cs = std::stoi(section.at("delay"));
            expected.push_back(std::move(frame));
        }
        try {
            // A decoding failure is reported for this case and the loop moves on, so one bad case
            // does not hide the rest.
            testing_support::keep_gif(gif, frames);
        } catch (const Error& e) {
            ADD_FAILURE() << "decoding failed: " << e.what();
            continue;
        }
        // A forced animation expects whatever default delay the reader picks.
        compare_sequences(expected, frames, config.at("force-animation") != "yes");
        // Counts only cases that reached comparison, so the final check fails if every case was
        // skipped, refused or failed to decode.
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no pygif case was compared";
}

TEST(GifSuite, PeterdnAnimationsMatchTheirCoalescedFrames)
{
    const fs::path folder = suite_folder("peterdn");
    if (!fs::exists(folder / "frames"))
        GTEST_SKIP() << "GIF conformance data not found at " << folder;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".gif")
            continue;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        std::vector<Expected> expected;
        if (fs::exists(folder / "frames" / (stem + ".png")))
            expected.push_back({read_png(folder / "frames" / (stem + ".png"))});
        for (int i = 0; fs::exists(folder / "frames" / (stem + "-" + std::to_string(i) + ".png"));
             ++i)
            expected.push_back(
                {read_png(folder / "frames" / (stem + "-" + std::to_string(i) + ".png"))});
        ASSERT_FALSE(expected.empty()) << "no expected frames";

        FrameList frames;
        ASSERT_NO_THROW(testing_support::keep_gif(entry.path(), frames));
        // Equal counts make compare_sequences compare frame by frame instead of only the last
        // picture; delays are checked by the next test instead.
        ASSERT_EQ(frames.size(), expected.size());
        compare_sequences(expected, frames, false);
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no peterdn case was compared";
}

// The delays the README lists for these files, in hundredths of a second; a stored 0 shows
// for 100 ms.
TEST(GifSuite, PeterdnDurations)
{
    const fs::path folder = suite_folder("peterdn");
    if (!fs::exists(folder))
        GTEST_SKIP() << "GIF conformance data not found at " << folder;
    // Expected durations in milliseconds, one per frame in file order.
    const struct {
        const char* file;
        std::vector<int> durations_ms;
    } rows[] = {{"static_nontransparent.gif", {100}},
                {"animated_loop.gif", {1000, 1000, 1000, 1000}},
                {"animated_loop_variable_delay.gif", {1000, 1000, 100, 1000}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        FrameList frames;
        testing_support::keep_gif(folder / row.file, frames);
        std::vector<int> durations;
        for (const FramePtr& f : frames)
            durations.push_back(f->duration_ms);
        EXPECT_EQ(durations, row.durations_ms);
    }
}

} // namespace
} // namespace vantelle
