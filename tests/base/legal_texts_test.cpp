/*
 * Checks the layout of the terms of use and the privacy policy. Each text is split on blank lines
 * into paragraphs, and the paragraph count, title, bullet-list paragraphs, disclaimer position and
 * trailing newlines must match its table row. Each text must also contain the maker's name. The
 * local split keeps empty pieces, so a stray blank line shows up as an extra or empty paragraph.
 */
#include "base/legal_texts.h"

#include "base/constants.h"
#include "base/maker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vantelle {
namespace {

const std::string BULLET = "\u2022 ";

// Returns every piece between separators, empty ones included: "a\n\nb" split on "\n" gives "a",
// "", "b". A text with no separator gives one piece.
std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // When end is npos, end - start is huge but substr clamps the length, so the last piece
        // runs to the end of text.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

TEST(LegalTexts, FollowTheirOutlineParagraphByParagraph)
{
    struct Row {
        const char* name;
        std::string_view text;
        const char* title;
        std::size_t paragraphs;
        std::map<std::size_t, std::size_t> list_items; // paragraph index -> items
        int disclaimer_at;                             // paragraph index, -1 for none
        std::string_view ending;                       // what follows the last sentence
    };
    const Row table[] = {
        {"terms", TERMS_OF_USE_TEXT, "Terms of Use", 14, {{4, 10}, {7, 4}}, 12, ".\n"},
        {"privacy", PRIVACY_POLICY_TEXT, "Privacy Policy", 10, {}, -1, ".\n\n"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.text.ends_with(r.ending));
        // Drops the ending but keeps its first character, the final full stop, so no trailing
        // newline can leave an empty last paragraph. For ".\n" and for ".\n\n" alike the body ends
        // with ".".
        const std::string_view body = r.text.substr(0, r.text.size() - r.ending.size() + 1);
        const std::vector<std::string> paragraphs = split(body, "\n\n");
        ASSERT_EQ(paragraphs.size(), r.paragraphs);
        EXPECT_EQ(paragraphs.front(), r.title);
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "paragraph " << i);
            const std::string& p = paragraphs[i];
            ASSERT_FALSE(p.empty());
            EXPECT_NE(p.front(), ' ');
            EXPECT_NE(p.back(), ' ');
            const std::vector<std::string> lines = split(p, "\n");
            const auto list = r.list_items.find(i);
            if (list == r.list_items.end()) {
                EXPECT_EQ(lines.size(), 1u) << p;
                EXPECT_FALSE(p.starts_with(BULLET)) << p;
                continue;
            }
            EXPECT_EQ(lines.size(), list->second);
            for (const std::string& line : lines)
                EXPECT_TRUE(line.starts_with(BULLET) && line.size() > BULLET.size()) << line;
            // Paragraph 0 is the title, so a list paragraph is never at index 0 and i - 1 stays in
            // range.
            EXPECT_TRUE(paragraphs[i - 1].ends_with(":")) << "a list follows its lead-in";
        }
        if (r.disclaimer_at >= 0) {
            EXPECT_EQ(paragraphs[r.disclaimer_at], SECOND_LIFE_DISCLAIMER);
        }
        EXPECT_NE(r.text.find(MAKER_NAME), std::string_view::npos);
    }
}

} // namespace
} // namespace vantelle
