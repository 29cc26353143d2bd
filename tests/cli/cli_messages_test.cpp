/*
 * Checks the CLI message helpers. terminal_safe escapes control characters and bytes that are not
 * valid UTF-8 while keeping printable UTF-8. failure_line, error_line and interrupted_line build
 * one-line messages, prefixed with the program name, that pass the names and texts they show
 * through the same escaping.
 */
#include "cli/cli_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

TEST(TerminalSafe, EscapesWhatATerminalWouldObey)
{
    struct Row {
        std::string text, shown;
    };
    const Row table[] = {
        {"plain name.gif", "plain name.gif"},
        {"caf\xc3\xa9 \xe2\x9c\x93.gif", "caf\xc3\xa9 \xe2\x9c\x93.gif"}, // UTF-8 stays
        {"two\nlines", "two\\nlines"},
        {"tab\there\r", "tab\\there\\r"},
        {"red\x1b[31m.gif", "red\\x1b[31m.gif"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\u009b31m"},                          // CSI as one C1 character
        {"nbsp\xc2\xa0ok", "nbsp\xc2\xa0ok"},       // U+00A0 is printable
        {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"}, // not UTF-8
        {"cut \xe2\x9c", "cut \\xe2\\x9c"},         // sequence cut short
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.shown);
        EXPECT_EQ(terminal_safe(r.text), r.shown);
    }
}

TEST(FailureLine, IsOneLineStartingWithTheProgramsName)
{
    EXPECT_EQ(failure_line("Could not load file:", "dir/a\nb.gif", "Not a GIF file: a\nb.gif"),
              "vantelle-cli: Could not load file: dir/a\\nb.gif: Not a GIF file: a\\nb.gif");
    EXPECT_EQ(error_line("first\nsecond"), "vantelle-cli: first\\nsecond");
}

TEST(InterruptedLine, NamesWhatWasWrittenOnOneLine)
{
    struct Row {
        std::vector<std::string> written;
        const char* line;
    };
    // With nothing written, the line says so. Otherwise the written names are joined with ", " and
    // the folder is named once after them.
    const Row table[] = {
        {{}, "vantelle-cli: Interrupted; nothing was written."},
        {{"a.png"}, "vantelle-cli: Interrupted; wrote a.png in out; nothing else was changed."},
        {{"a.png", "b\nc.png"},
         "vantelle-cli: Interrupted; wrote a.png, b\\nc.png in out; nothing else was changed."},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(interrupted_line("out", r.written), r.line);
    }
}

} // namespace
} // namespace vantelle
