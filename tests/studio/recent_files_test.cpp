/*
 * Table-driven tests of the recent-files list. load_recent_files reads a JSON array of paths,
 * with_recent_file adds a loaded path, save_recent_files writes the list back, and
 * recent_files_path names where the list lives. Loading turns any damaged content into an empty
 * list, drops entries whose files are gone, keeps at most ten and never rewrites the file. Saving
 * writes indented, ASCII-only JSON with the platform's line breaks and never throws. A save
 * followed by a load gives back the same non-ASCII path.
 */
#include "studio/recent_files.h"

#include "base/path_text.h"
#include "platform/home_folder.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;
using testing_support::TempFolder;
using Paths = std::vector<std::filesystem::path>;

#ifdef _WIN32
// Save puts this between lines, so the expected texts of the save tests are built from it.
const std::string NL = "\r\n";
#else
const std::string NL = "\n";
#endif

// `text` as a JSON string literal; the paths of these tests hold nothing else to escape.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
        out += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

std::string quoted(const std::filesystem::path& path) { return quoted(path_to_utf8(path)); }

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Binary mode keeps "\r\n" and every other byte as given. The temporary stream is closed, and
    // the file complete, at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Native texts, so that a failure shows which entries differ.
std::vector<std::string> texts(const Paths& paths)
{
    std::vector<std::string> out;
    for (const auto& path : paths)
        out.push_back(path_to_utf8(path));
    return out;
}

TEST(LoadRecentFiles, KeepsExistingEntriesAndTurnsAnyDamageIntoAnEmptyList)
{
    TempFolder temp;
    const std::filesystem::path folder = temp.path();
    Paths files;
    // Fifteen candidate paths. clip2 and clip6 are never created, so the loader must treat them as
    // vanished.
    for (int i = 0; i < 15; ++i) {
        files.push_back(folder / ("clip" + std::to_string(i) + ".gif"));
        if (i != 2 && i != 6)
            write_bytes(files.back(), "GIF89a");
    }
    const std::filesystem::path a = files[0], b = files[1], gone = files[2];
    std::string fifteen = "[";
    for (const auto& file : files)
        fifteen += (file == files.front() ? "" : ", ") + quoted(file);
    fifteen += "]";
    // The non-ASCII name as the file holds it, and as the program gets it back.
    const std::string open_folder = quoted(folder).substr(0, quoted(folder).size() - 1);
    const std::string escaped_name = open_folder + "/caf\\u00e9 \\ud834\\udd1e.gif\"";
    const std::filesystem::path unicode =
        path_from_utf8(path_to_utf8(folder) + "/caf\u00e9 \U0001D11E.gif");
    write_bytes(unicode, "GIF89a");

    struct Row {
        const char* what;
        std::optional<std::string> content; // no value: no file at all
        Paths expected;
    };
    const std::string qa = quoted(a), qb = quoted(b);
    // Every damaged form must give an empty list, never a partial one. In a valid list, missing
    // files, empty texts and texts holding NUL are dropped, and the rest are kept up to ten. For
    // "first ten of those left", 2 and 6 are missing, so the thirteen left give 0, 1, 3, 4, 5, 7,
    // 8, 9, 10, 11.
    const Row table[] = {
        {"no file", std::nullopt, {}},
        {"empty file", "", {}},
        {"cut short", "[" + qa + ", " + qb, {}},
        {"not JSON", "recent: " + qa, {}},
        {"trailing text", "[" + qa + "] x", {}},
        {"object", "{\"recent\": [" + qa + "]}", {}},
        {"single text", qa, {}},
        {"number", "3", {}},
        {"null", "null", {}},
        {"true", "true", {}},
        {"number among texts", "[" + qa + ", 3]", {}},
        {"null among texts", "[" + qa + ", null]", {}},
        {"nested array", "[[" + qa + "]]", {}},
        {"byte-order mark", "\xEF\xBB\xBF[" + qa + "]", {}},
        {"invalid UTF-8", "[" + qa + ", \"x\xFFy\"]", {}},
        {"empty array", "[]", {}},
        {"vanished entry dropped", "[" + qa + ", " + quoted(gone) + ", " + qb + "]", {a, b}},
        {"empty text and NUL dropped", "[\"\", " + qa.substr(0, qa.size() - 1) + "\\u0000x\"]", {}},
        {"folder kept", "[" + quoted(folder) + "]", {folder}},
        {"duplicates kept", "[" + qa + ", " + qa + "]", {a, a}},
        {"Windows line breaks", "[\r\n  " + qa + "\r\n]", {a}},
        {"first ten of those left",
         fifteen,
         {files[0], files[1], files[3], files[4], files[5], files[7], files[8], files[9], files[10],
          files[11]}},
        {"non-ASCII escapes", "[" + escaped_name + "]", {unicode}},
        {"non-ASCII as UTF-8", "[" + quoted(unicode) + "]", {unicode}},
    };
    const std::filesystem::path file = folder / ".vantelle_recent.json";
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // Clears the previous row's file so that each row starts from nothing. Removing a missing
        // file is not an error.
        std::filesystem::remove(file);
        if (r.content)
            write_bytes(file, *r.content);
        EXPECT_EQ(texts(load_recent_files(file)), texts(r.expected));
        if (r.content) {
            EXPECT_EQ(read_file_bytes(file), *r.content); // reading never rewrites it
        }
    }
}

TEST(WithRecentFile, PutsThePathFirstOnceAndKeepsTen)
{
    const Paths ten = {"0.gif", "1.gif", "2.gif", "3.gif", "4.gif",
                       "5.gif", "6.gif", "7.gif", "8.gif", "9.gif"};
    struct Row {
        const char* what;
        Paths recent;
        std::filesystem::path loaded;
        Paths expected;
    };
    // A path already in the list moves to the front, every exactly equal copy of it goes, and the
    // list is cut to ten. Ten entries plus new.gif make eleven, so 9.gif falls off. Spellings that
    // differ as text, such as d//a.gif, d/A.gif and ./d/a.gif, stay beside d/a.gif.
    const Row table[] = {
        {"first load", {}, "a.gif", {"a.gif"}},
        {"third moves to the top",
         {"a.gif", "b.gif", "c.gif"},
         "c.gif",
         {"c.gif", "a.gif", "b.gif"}},
        {"eleventh drops the oldest",
         ten,
         "new.gif",
         {"new.gif", "0.gif", "1.gif", "2.gif", "3.gif", "4.gif", "5.gif", "6.gif", "7.gif",
          "8.gif"}},
        {"last of ten moves up",
         ten,
         "9.gif",
         {"9.gif", "0.gif", "1.gif", "2.gif", "3.gif", "4.gif", "5.gif", "6.gif", "7.gif",
          "8.gif"}},
        {"every equal entry goes", {"a.gif", "b.gif", "a.gif"}, "a.gif", {"a.gif", "b.gif"}},
        {"hand-made duplicates stay",
         {"a.gif", "b.gif", "a.gif"},
         "c.gif",
         {"c.gif", "a.gif", "b.gif", "a.gif"}},
        {"other spellings stay",
         {"d//a.gif", "d/A.gif", "./d/a.gif"},
         "d/a.gif",
         {"d/a.gif", "d//a.gif", "d/A.gif", "./d/a.gif"}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(texts(with_recent_file(r.recent, r.loaded)), texts(r.expected));
    }
}

TEST(SaveRecentFiles, WritesPrettyAsciiJsonWithThePlatformLineBreaks)
{
    struct Row {
        const char* what;
        Paths recent;
        std::string expected;
    };
    Paths twelve;
    std::string first_ten;
    // twelve holds 0.gif to 11.gif. first_ten is the expected body for the first ten, each line
    // indented by two spaces, with a comma after every line but the one for 9.gif.
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(std::to_string(i) + ".gif");
        if (i < 10)
            first_ten += "  \"" + std::to_string(i) + ".gif\"" + (i < 9 ? "," : "") + NL;
    }
    const Row table[] = {
        {"empty", {}, "[]"},
        {"one", {"clip.gif"}, "[" + NL + "  \"clip.gif\"" + NL + "]"},
        {"escapes",
         {path_from_utf8("/home/zo\u00eb/clip.gif"),
          path_from_utf8("C:\\M\u00fcsic\\\U0001D11E.gif"), path_from_utf8("say \"hi\"\t.gif")},
         "[" + NL + "  \"/home/zo\\u00eb/clip.gif\"," + NL +
             "  \"C:\\\\M\\u00fcsic\\\\\\ud834\\udd1e.gif\"," + NL + "  \"say \\\"hi\\\"\\t.gif\"" +
             NL + "]"},
        {"first ten of twelve", twelve, "[" + NL + first_ten + "]"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        TempFolder temp;
        const std::filesystem::path file = temp.path() / ".vantelle_recent.json";
        // A different list is there first, so the byte comparison proves that save replaces it
        // rather than appending to it or merging with it.
        write_bytes(file, "[\"an older, longer list that must go entirely\"]");
        save_recent_files(file, r.recent);
        EXPECT_EQ(read_file_bytes(file), r.expected);
    }
}

TEST(SaveRecentFiles, ANonAsciiNameComesBackAsItWent)
{
    TempFolder temp;
    const std::filesystem::path clip = temp.path() / u8"\u00e9t\u00e9 \u732b \U0001F408.gif";
    write_bytes(clip, "GIF89a");
    const std::filesystem::path file = temp.path() / ".vantelle_recent.json";
    write_bytes(file, "{damaged");
    ASSERT_TRUE(load_recent_files(file).empty());

    save_recent_files(file, with_recent_file(load_recent_files(file), clip));
    const std::string bytes = read_file_bytes(file);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << bytes;
    EXPECT_EQ(texts(load_recent_files(file)), texts({clip}));
}

TEST(SaveRecentFiles, AFailureIsSilentAndKeepsWhatWasThere)
{
    TempFolder temp;
    const std::filesystem::path in_the_way = temp.path() / "folder.json";
    std::filesystem::create_directory(in_the_way);
    // A folder with the target name, a missing parent folder and an empty path each make the save
    // fail, and none of them may throw.
    EXPECT_NO_THROW(save_recent_files(in_the_way, {"a.gif"}));
    EXPECT_TRUE(std::filesystem::is_directory(in_the_way));
    EXPECT_NO_THROW(save_recent_files(temp.path() / "absent" / "list.json", {"a.gif"}));
    EXPECT_NO_THROW(save_recent_files({}, {"a.gif"}));
    // Only the folder created above remains, so no failed save leaves a stray file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(RecentFilesPath, LivesInTheHomeFolder)
{
    const std::filesystem::path home = home_folder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(recent_files_path(), home / ".vantelle_recent.json");
#ifndef _WIN32
    // Outside Windows, home_folder must follow HOME whenever that variable is set and not empty.
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        EXPECT_EQ(home, std::filesystem::path(variable));
    }
#endif
}

} // namespace
} // namespace vantelle
