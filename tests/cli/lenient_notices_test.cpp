/*
 * Checks lenient_notices, which turns a setting the user gave as a flag into a notice naming the
 * value used in its place. Each table row writes one text both into a flag of SettingFlags and
 * into the matching text field of ExportSettings, then compares the notices with the one expected
 * line or with none; a second test gives a bad text with no flag set and expects silence.
 */
#include "cli/lenient_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

TEST(LenientNotices, NameTheValueTheReadersUseInstead)
{
    struct Row {
        // Pointers to members let one loop drive every flag: this one picks the flag, the next one
        // the settings text that the flag feeds.
        std::optional<std::string> SettingFlags::*flag;
        std::string ExportSettings::*var;
        const char* text;
        const char* notice; // empty: the text stands
    };
    using F = SettingFlags;
    using S = ExportSettings;
    // The rows expect, for example, --every 2.7 to fall to 2 and --threshold 1,5 to be read as
    // 1.5, while in-range texts such as 32 for --max-frames bring no notice.
    const Row table[] = {
        {&F::fps, &S::fps_var, "abc", "--fps abc is not a number; using 10"},
        {&F::fps, &S::fps_var, "0", "--fps 0 is too low; using 0.1"},
        {&F::fps, &S::fps_var, "-5", "--fps -5 is too low; using 0.1"},
        {&F::fps, &S::fps_var, "nan", "--fps nan is not a number; using 0.1"},
        {&F::fps, &S::fps_var, " 12.5 ", ""},
        {&F::fps, &S::fps_var, "inf", ""}, // refused by the export itself
        {&F::every, &S::cull_every_var, "abc", "--every abc is not a number; using 1"},
        {&F::every, &S::cull_every_var, "0", "--every 0 is too low; using 1"},
        {&F::every, &S::cull_every_var, "2.7", "--every 2.7 is not a whole number; using 2"},
        {&F::every, &S::cull_every_var, "inf", "--every inf is not a finite number; using 1"},
        {&F::every, &S::cull_every_var, "1e2", ""},
        {&F::threshold, &S::dup_threshold_var, "-1", "--threshold -1 is too low; using 0"},
        {&F::threshold, &S::dup_threshold_var, "1,5", "--threshold 1,5 is not a number; using 1.5"},
        {&F::threshold, &S::dup_threshold_var, "0", ""},
        {&F::max_frames, &S::max_frames_per_atlas_var, "0", "--max-frames 0 is too low; using 1"},
        {&F::max_frames, &S::max_frames_per_atlas_var, "x",
         "--max-frames x is not a number; using 64"},
        {&F::max_frames, &S::max_frames_per_atlas_var, "32", ""},
        {&F::padding, &S::cell_padding_var, "40", "--padding 40 is too high; using 16"},
        {&F::padding, &S::cell_padding_var, "-1", "--padding -1 is too low; using 0"},
        {&F::padding, &S::cell_padding_var, "4", ""},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        SettingFlags flags;
        // Setting the optional marks the flag as given, which the last test shows is what lets a
        // notice be said at all.
        flags.*r.flag = r.text;
        ExportSettings settings;
        settings.*r.var = r.text;
        const std::vector<std::string> notices = lenient_notices(flags, settings);
        EXPECT_EQ(notices,
                  *r.notice ? std::vector<std::string>{r.notice} : std::vector<std::string>{});
    }
}

TEST(LenientNotices, SayNothingOfFlagsNotGiven)
{
    ExportSettings settings;
    settings.fps_var = "abc"; // a text the load wrote, not the user
    EXPECT_TRUE(lenient_notices(SettingFlags{}, settings).empty());
}

} // namespace
} // namespace vantelle
