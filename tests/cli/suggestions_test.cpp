/*
 * Checks the two lookups behind forgiving input: match_choice maps typed text onto one of a fixed
 * list of choices, and nearest_name picks the flag that a mistyped one most likely meant. Both
 * return nothing rather than a guess when no entry, or more than one entry, fits.
 */
#include "cli/suggestions.h"

#include "base/constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace vantelle {
namespace {

TEST(MatchChoice, ReadsCaseAndSeparatorsLooselyButNeverGuessesBetweenTwo)
{
    struct Row {
        std::string typed;
        std::vector<std::string> choices;
        std::optional<std::string> match;
    };
    // Case, spaces, dashes and underscores are read alike, so manual-uv finds Manual UV, but
    // dropping the separator (manualuv) or typing only a prefix (manual) finds nothing.
    const Row table[] = {
        {"manual-uv", {"llSetTextureAnim", "Manual UV"}, "Manual UV"},
        {"Manual UV", {"llSetTextureAnim", "Manual UV"}, "Manual UV"},
        {"all-sides", {"ALL_SIDES", "0"}, "ALL_SIDES"},
        {"manualuv", {"llSetTextureAnim", "Manual UV"}, std::nullopt},
        {"manual", {"llSetTextureAnim", "Manual UV"}, std::nullopt},
        {"", {"None", "Keep every X frame"}, std::nullopt},
        // Two choices that read alike leave the typed text ambiguous, so neither is taken.
        {"a-b", {"a b", "A_B"}, std::nullopt},
        {"a b", {"a b", "A_B"}, std::nullopt},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(match_choice(r.typed, r.choices), r.match);
    }
}

// Each of the window's choices is reachable in every spelling the help promises, which also
// means that no two choices of one box read alike.
TEST(MatchChoice, FindsEveryChoiceOfTheWindowsBoxesInAnySpelling)
{
    // Copies a box's choices, whatever container the constants use, into the vector of strings
    // that match_choice is given here.
    const auto texts = [](const auto& choices) {
        return std::vector<std::string>(choices.begin(), choices.end());
    };
    const std::vector<std::vector<std::string>> boxes = {
        texts(SUPPORTED_COLUMNS), texts(CULL_MODES), texts(SL_FACES), texts(SCRIPT_TYPES)};
    for (const std::vector<std::string>& box : boxes)
        for (const std::string& choice : box) {
            std::string lower = choice, upper = choice;
            std::transform(choice.begin(), choice.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            std::transform(choice.begin(), choice.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            // From a choice such as Manual UV this builds manual-uv and MANUAL_UV; underscores
            // become dashes too, so ALL_SIDES is also tried as all-sides.
            std::string dashed = lower, underscored = upper;
            std::replace(dashed.begin(), dashed.end(), ' ', '-');
            std::replace(dashed.begin(), dashed.end(), '_', '-');
            std::replace(underscored.begin(), underscored.end(), ' ', '_');
            for (const std::string& typed : {choice, lower, dashed, underscored}) {
                SCOPED_TRACE(typed);
                EXPECT_EQ(match_choice(typed, box), choice);
            }
        }
}

TEST(NearestName, TakesSlipsAndShortenedNamesButNotMereLikeness)
{
    struct Row {
        std::string typed;
        std::optional<std::string> nearest;
    };
    const std::vector<std::string> flags = {"--start",     "--end", "--fps",         "--face",
                                            "--ping-pong", "--pot", "--keep-motion", "-o"};
    // A swap of two letters, a change of case, a missing or extra leading dash and a flag's
    // beginning (--keep) all find the flag, while text that adds to a whole flag
    // (--ping-pong-twice) or is near none finds nothing.
    const Row table[] = {
        {"--ping-pnog", "--ping-pong"}, // two swapped letters are one slip
        {"--PING-PONG", "--ping-pong"},
        {"--strat", "--start"},
        {"--keep", "--keep-motion"},
        {"-pot", "--pot"},
        {"--o", "-o"},
        {"--fsp", "--fps"},
        {"--fcae", "--face"},
        {"--fade", "--face"},
        {"--ping-pong-twice", std::nullopt},
        {"--zzz", std::nullopt},
        {"--x", std::nullopt},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(nearest_name(r.typed, flags), r.nearest);
    }
}

} // namespace
} // namespace vantelle
