/*
 * Tests how atlas file names fare on upload. uploaded_texture_name predicts the texture name a
 * file receives on upload. upload_rename_notice lists the atlases whose uploaded name differs from
 * the name the scripts hold. invalid_name_notice lists the atlases whose file names are not valid
 * UTF-8, as the scripts write them. Script files (.lsl) are left out of both notices. The last
 * test builds a script with make_script for each name and checks that each atlas gets at most one
 * of the two notices.
 */
#include "scripts/upload_names.h"

#include "scripts/texture_anim_script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

TEST(UploadedTextureName, FollowsTheUploaderRules)
{
    const std::string a63(63, 'a');
    struct Row {
        std::string file_name, uploaded;
    };
    const Row table[] = {
        {"walk_sl_atlas_1024x1024.png", "walk_sl_atlas_1024x1024"},
        {"walk.v2 (blue)_sl_atlas.png", "walk.v2 (blue)_sl_atlas"},
        {"a|b|c.png", "a?b?c"},
        {"caf\xC3\xA9.png", "caf??"},          // two UTF-8 bytes, two marks
        {"\xE2\x9C\x93 done.png", "??? done"}, // three bytes
        {"tab\there.png", "tab?here"},
        // Control bytes are marked, line feeds alone removed, DEL kept.
        {"a\tb\nc\001d\177e\037f.png", "a?bc?d\177e?f"},
        {"  walk  .png", "walk"},
        {" \t walk\r\n.png", "? walk?"},
        {"\n walk \n.png", "walk"}, // spaces left behind by removed line feeds are trimmed too
        {"mix|\xC3\xA9\xFF.png", "mix????"},
        {a63 + ".png", a63}, // the extension does not count
        {a63 + "b.png", a63},
        {"\xC3\xA9" + a63 + ".png", "??" + a63.substr(2)}, // the cut counts bytes after marking
        {" " + a63 + ".png", a63},                         // trimmed before the cut
        {a63.substr(1) + " b.png", a63.substr(1) + " "},   // a cut may end on a space
        {"no_extension", "no_extension"},
        {"\xC3\xA9|.png", "???"}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.file_name);
        EXPECT_EQ(uploaded_texture_name(r.file_name), r.uploaded);
    }
}

// Splits on '\n'; a final line end does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(UploadRenameNotice, ListsOnlyTheAtlasesThatChange)
{
    const std::string long_stem(40, 's');
    struct Row {
        const char* label;
        std::vector<std::string> written;
        std::vector<std::string> changes; // empty: no notice at all
    };
    // A notice is a header, one "  old -> new" line per changed atlas in file order, and closing
    // advice. In the last row the 40-byte stem plus "_sl_atlas_1024x1024_part_01" is 67 bytes, and
    // the cut to 63 drops "t_01", so both parts get the same uploaded name.
    const Row table[] = {
        {"every name survives",
         {"walk_sl_atlas_1024x1024_part_01.png", "walk_sl_atlas_1024x1024_part_02.png",
          "walk_basic_loop.lsl", "walk_controller.lsl"},
         {}},
        {"DEL is kept", {"del\177_sl_atlas_512x512.png"}, {}},
        {"a tab is marked, not dropped",
         {"tab\there_sl_atlas_512x512.png"},
         {"  tab\there_sl_atlas_512x512 -> tab?here_sl_atlas_512x512"}},
        {"scripts are not uploaded as textures",
         {"walk_sl_atlas_1024x1024.png", "w\xC3\xA4lk|_basic_loop.lsl"},
         {}},
        {"only the changed atlases, in order",
         {"w\xC3\xA4lk_sl_atlas_512x512_part_01.png", "walk_sl_atlas_512x512_part_02.png",
          "a|b_sl_atlas_512x512_part_03.png", "w\xC3\xA4lk_basic_loop.lsl"},
         {"  w\xC3\xA4lk_sl_atlas_512x512_part_01 -> w??lk_sl_atlas_512x512_part_01",
          "  a|b_sl_atlas_512x512_part_03 -> a?b_sl_atlas_512x512_part_03"}},
        {"too long: 67 characters cut to 63, so both parts get one name",
         {long_stem + "_sl_atlas_1024x1024_part_01.png",
          long_stem + "_sl_atlas_1024x1024_part_02.png"},
         {"  " + long_stem + "_sl_atlas_1024x1024_part_01 -> " + long_stem +
              "_sl_atlas_1024x1024_par",
          "  " + long_stem + "_sl_atlas_1024x1024_part_02 -> " + long_stem +
              "_sl_atlas_1024x1024_par"}}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.label);
        const std::string notice = upload_rename_notice(r.written);
        if (r.changes.empty()) {
            EXPECT_EQ(notice, "");
            continue;
        }
        const std::vector<std::string> lines = lines_of(notice);
        // Two lines more than the changes: the header and the closing advice.
        ASSERT_EQ(lines.size(), r.changes.size() + 2) << notice;
        EXPECT_EQ(lines.front(), "Second Life will rename these textures on upload, so the "
                                 "scripts will not find them:");
        EXPECT_EQ(std::vector(lines.begin() + 1, lines.end() - 1), r.changes);
        EXPECT_TRUE(lines.back().starts_with("Rename the source file before exporting")) << notice;
    }
}

TEST(InvalidNameNotice, ListsTheAtlasNamesAsTheScriptsWriteThem)
{
    // Valid atlas names need no notice, and a script file needs none even with an invalid byte in
    // its name.
    EXPECT_EQ(invalid_name_notice({"walk_sl_atlas_1024x1024.png", "w\xC3\xA4lk_sl_atlas.png",
                                   "w\xE4"
                                   "lk_basic_loop.lsl"}),
              "")
        << "valid names and script files need no notice";

    // Parts 01 and 03 are not valid UTF-8; in part 03 the trailing two-byte cut-off sequence
    // becomes two marks, and part 02 is valid and left out.
    const std::vector<std::string> written = {"w\xE4"
                                              "lk_sl_atlas_512x512_part_01.png",
                                              "walk_sl_atlas_512x512_part_02.png",
                                              "w\xE4"
                                              "lk\xF0\x9F_sl_atlas_512x512_part_03.png",
                                              "w\xE4"
                                              "lk_basic_loop.lsl"};
    // A header followed by one indented line per invalid atlas, in file order.
    EXPECT_EQ(lines_of(invalid_name_notice(written)),
              (std::vector<std::string>{
                  "The file name is not valid UTF-8 text. The scripts name these textures with "
                  "each invalid byte replaced by ?, as Second Life names them on upload:",
                  "  w?lk_sl_atlas_512x512_part_01", "  w?lk??_sl_atlas_512x512_part_03"}));
    // The uploader gives these textures the names the scripts use: nothing to rename.
    EXPECT_EQ(upload_rename_notice(written), "");
}

// Each atlas is told of at most once, and the notice names what the scripts really hold and what
// the uploader makes of it.
TEST(UploadNotices, NameWhatTheScriptsHoldAndWhatTheUploadIsCalled)
{
    enum class Notice { None, Invalid, Rename };
    struct Row {
        std::string file, in_script, uploaded;
        Notice notice;
    };
    // in_script is what make_script writes: invalid bytes become '?', while valid multi-byte
    // characters, tabs, '|' and DEL stay. uploaded marks every non-ASCII byte, '|' and the tab.
    // When the two are equal after marking (the Latin-1 row), only the invalid notice appears;
    // when they differ, only the rename notice appears.
    const Row table[] = {
        {"walk_sl_atlas_512x512.png", "walk_sl_atlas_512x512", "walk_sl_atlas_512x512",
         Notice::None},
        {"del\177_sl_atlas_512x512.png", "del\177_sl_atlas_512x512", "del\177_sl_atlas_512x512",
         Notice::None},
        {"tab\there_sl_atlas_512x512.png", "tab\there_sl_atlas_512x512",
         "tab?here_sl_atlas_512x512", Notice::Rename},
        {"w\xE4"
         "lk_sl_atlas_512x512.png",
         "w?lk_sl_atlas_512x512", "w?lk_sl_atlas_512x512", Notice::Invalid},
        {"mix|\xC3\xA9\xFF_sl_atlas_512x512.png", "mix|\xC3\xA9?_sl_atlas_512x512",
         "mix????_sl_atlas_512x512", Notice::Rename},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.file);
        // One atlas with a single-cell layout is enough to see how the texture name is quoted.
        const std::string script = make_script("basic", {r.file}, {{1, 1, 1}}, ExportSettings{});
        EXPECT_NE(script.find("string TEXTURE_NAME = \"" + r.in_script + "\";"), std::string::npos)
            << script;
        EXPECT_EQ(uploaded_texture_name(r.file), r.uploaded);

        // A script name alongside the atlas checks that scripts add nothing to either notice.
        const std::vector<std::string> written = {r.file, "walk_basic_loop.lsl"};
        const std::string invalid = invalid_name_notice(written);
        const std::string rename = upload_rename_notice(written);
        EXPECT_EQ(invalid.empty(), r.notice != Notice::Invalid) << invalid;
        EXPECT_EQ(rename.empty(), r.notice != Notice::Rename) << rename;
        if (r.notice == Notice::Invalid) {
            EXPECT_EQ(lines_of(invalid).back(), "  " + r.in_script);
        }
        if (r.notice == Notice::Rename) {
            const std::vector<std::string> lines = lines_of(rename);
            ASSERT_GE(lines.size(), 3u) << rename;
            EXPECT_EQ(lines[1], "  " + r.in_script + " -> " + r.uploaded);
            // The '?' the scripts write for an invalid byte is explained, and only then.
            EXPECT_EQ(lines[2] ==
                          "The file name is not valid UTF-8 text: on the left are the names the "
                          "scripts use, with each invalid byte written as ?.",
                      r.in_script != r.file.substr(0, r.file.size() - 4))
                << rename;
        }
    }
}

} // namespace
} // namespace vantelle
