/*
 * Checks with_invalid_utf8_replaced and is_valid_utf8 against one table. Each byte that is not
 * part of a well-formed sequence becomes the given character, one per byte, so overlong forms,
 * surrogates, values above the last code point and cut sequences each become as many replacements
 * as they have bytes.
 */
#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vantelle {
namespace {

TEST(Utf8Text, ReplacesEachByteOutsideAWellFormedSequence)
{
    struct Row {
        const char* what;
        std::string text, replaced;
    };
    // A cut sequence replaces only its own bytes, so a complete character right after it survives,
    // as in the row cut by a whole character.
    const Row table[] = {
        {"ASCII", "walk_sl_atlas", "walk_sl_atlas"},
        {"two bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three bytes", "\xE2\x9C\x93 done", "\xE2\x9C\x93 done"},
        {"four bytes", "\xF0\x9F\x8E\x9E", "\xF0\x9F\x8E\x9E"},
        {"the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lone continuation byte", "a\x80z", "a?z"},
        {"two continuation bytes", "\xBF\x80", "??"},
        {"sequence cut at the end", "walk\xE2\x9C", "walk??"},
        {"sequence cut by ASCII", "\xF0\x9F\x8Ez", "???z"},
        {"sequence cut by a whole character", "\xE2\xC3\xA9", "?\xC3\xA9"},
        {"overlong slash, two bytes", "\xC0\xAF", "??"},
        {"overlong, three bytes", "\xE0\x80\xAF", "???"},
        {"overlong, four bytes", "\xF0\x8F\xBF\xBF", "????"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"never a lead byte", "\xF8\xFE\xFF", "???"},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(with_invalid_utf8_replaced(r.text, '?'), r.replaced);
        // A text counts as valid exactly when replacing changes nothing, and every replaced text
        // must itself be valid.
        EXPECT_EQ(is_valid_utf8(r.text), r.text == r.replaced);
        EXPECT_TRUE(is_valid_utf8(r.replaced));
    }
}

} // namespace
} // namespace vantelle
