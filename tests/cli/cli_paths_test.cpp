// The names a user's folders may have, given to vantelle-cli as a shell passes them: names
// outside ASCII (which Windows keeps in UTF-16, where any call that takes a narrow path garbles
// them) and, on Windows, drive letters with backslashes or forward slashes.
#include "base/path_text.h"
#include "shell_run.h"
#include "sources/video_loader.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace vantelle {
namespace {

using testing_support::quoted;
using testing_support::read_file_bytes;
using testing_support::run_vantelle_cli;
using testing_support::ShellRun;
using testing_support::TempFolder;

std::string argument(const std::filesystem::path& path) { return quoted(path_to_utf8(path)); }

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> files_in(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[path_to_utf8(entry.path().filename())] = read_file_bytes(entry.path());
    return files;
}

// The sample converted from and into folders of the given names, which must not change a byte
// of what is written.
class ConvertBetweenFolders : public testing::Test {
protected:
    ShellRun convert(const std::filesystem::path& source_folder, const std::string& output)
    {
        std::filesystem::create_directories(source_folder);
        std::filesystem::copy_file(VANTELLE_SAMPLE_GIF, source_folder / "orbit.gif",
                                   std::filesystem::copy_options::overwrite_existing);
        return run_vantelle_cli(temp_, "convert " + argument(source_folder / "orbit.gif") + " -o " +
                                           output + " --ping-pong");
    }

    std::map<std::string, std::string> plain_export()
    {
        const std::filesystem::path out = temp_.path() / "plain-out";
        const ShellRun run = convert(temp_.path() / "plain-in", argument(out));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        return files_in(out);
    }

    TempFolder temp_;
};

TEST_F(ConvertBetweenFolders, NonAsciiNamesWriteWhatPlainNamesWrite)
{
    const std::map<std::string, std::string> expected = plain_export();
    ASSERT_EQ(expected.size(), 3u);
    const char8_t* names[] = {
        u8"素材 アニメーション",    // Japanese
        u8"clips \U0001F39E\u2728", // emoji beyond the basic plane, and one within it
        u8"Café déjà-vu Ñandú",     // accented Latin letters
    };
    for (const char8_t* name : names) {
        const std::filesystem::path folder = temp_.path() / name;
        SCOPED_TRACE(path_to_utf8(folder));
        const std::filesystem::path out = folder / u8"出力 ✓";
        const ShellRun run = convert(folder, argument(out));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "Put one script in the prim: orbit_basic_loop.lsl or "
                           "orbit_ping_pong.lsl. They are alternatives; a prim plays one texture "
                           "animation at a time.\n");
        EXPECT_TRUE(files_in(out) == expected);
    }
}

// FFmpeg opens the video itself, from the UTF-8 name it is given.
TEST(CliPaths, ReadsAVideoFromAFolderWithANonAsciiName)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    const std::filesystem::path video =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    const std::filesystem::path folder = temp.path() / u8"映像 \U0001F3AC vidéo";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(video, folder / "colours_25fps.mp4");

    const ShellRun plain = run_vantelle_cli(temp, "estimate " + argument(video));
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    const ShellRun moved =
        run_vantelle_cli(temp, "estimate " + argument(folder / "colours_25fps.mp4"));
    ASSERT_EQ(moved.exit_code, 0) << moved.err;
    EXPECT_EQ(moved.out, plain.out);
}

TEST_F(ConvertBetweenFolders, WindowsPathFormsWriteWhatPlainNamesWrite)
{
#if defined(_WIN32)
    const std::map<std::string, std::string> expected = plain_export();
    // The temporary folder is a drive-letter path with backslashes, as Windows gives it.
    const std::filesystem::path root = std::filesystem::absolute(temp_.path());
    ASSERT_EQ(root.root_name().native().size(), 2u) << path_to_utf8(root);
    const struct {
        const char* form;
        std::filesystem::path source;
        std::string output;
    } rows[] = {
        {"backslashes", root / "back-in", argument(root / "back-out")},
        {"forward slashes", root / "forward-in",
         quoted(path_to_utf8(root.generic_u8string()) + "/forward-out")},
        // A trailing backslash inside quotes would escape the quote for most programs' argument
        // rules; doubled, it reads as one.
        {"trailing backslash", root / "trailing-in",
         quoted(path_to_utf8(root / "trailing-out") + "\\\\")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.form);
        const ShellRun run = convert(row.source, row.output);
        ASSERT_EQ(run.exit_code, 0) << run.err;
    }
    EXPECT_TRUE(files_in(root / "back-out") == expected);
    EXPECT_TRUE(files_in(root / "forward-out") == expected);
    EXPECT_TRUE(files_in(root / "trailing-out") == expected);
#else
    GTEST_SKIP() << "drive letters and backslash separators are Windows path forms";
#endif
}

#if defined(_WIN32)
// The folders of the search path that hold none of FFmpeg's DLLs, joined again.
std::string search_path_without_ffmpeg()
{
    const char* path = std::getenv("PATH");
    std::string kept, rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        const std::string folder = rest.substr(0, end);
        rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
        bool holds_ffmpeg = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            holds_ffmpeg = holds_ffmpeg || entry.path().filename().string().starts_with("avcodec-");
        if (!holds_ffmpeg && !folder.empty())
            kept += (kept.empty() ? "" : ";") + folder;
    }
    return kept;
}
#endif

// A Windows user who copies the program without FFmpeg's DLLs gets the program's advice, not a
// loader dialog or a crash, and GIFs still convert.
TEST(CliPaths, SaysWhatIsMissingWhenFfmpegsLibrariesAreNotFound)
{
#if defined(_WIN32)
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    // The build's program folder holds no DLLs, so the search path is all there is.
    const std::string without_ffmpeg =
        "set \"PATH=" + search_path_without_ffmpeg() + "\" && " + quoted(VANTELLE_CLI_PATH);
    const std::string video =
        path_to_utf8(testing_support::test_data_dir() / "video" / "colours_25fps.mp4");

    const ShellRun run =
        testing_support::run_shell(temp, without_ffmpeg + " estimate " + quoted(video));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "vantelle-cli: Could not load file: " + video + ": " + VIDEO_MODULE_MISSING + "\n");

    const ShellRun gif = testing_support::run_shell(temp, without_ffmpeg + " estimate " +
                                                              quoted(VANTELLE_SAMPLE_GIF));
    EXPECT_EQ(gif.exit_code, 0) << gif.err;
#else
    GTEST_SKIP() << "FFmpeg's DLLs are looked for on the Windows search path";
#endif
}

} // namespace
} // namespace vantelle
