/*
 * Checks that the GIF and video loaders refuse paths that are not regular files, each with a
 * message naming the cause. The cases are folders, missing files, named pipes, devices, links to
 * folders, a path running through a file, an overlong name and an unreadable file. Every case goes
 * through failure(), which runs the chosen loader on its own thread and returns the thrown Error's
 * text, or "no error" when the decode returns. The cases are kept as a table so that the
 * POSIX-only ones can be appended under the platform guard. Video rows are skipped when video
 * decoding is not built in.
 */
#include "sources/source_file.h"

#include "base/error.h"
#include "gif_test_helpers.h"
#include "sources/gif_loader.h"
#include "sources/video_loader.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Picks which loader decode() runs, so one table row can drive either one.
enum class Loader { gif, video };

// Decodes into a local list that is then discarded; callers look only at what it throws.
void decode(Loader loader, const fs::path& path)
{
    FrameList frames;
    if (loader == Loader::gif)
        testing_support::keep_gif(path, frames);
    else
        testing_support::keep_video(path, 10.0, 100, 500, frames);
}

// The message a decoder throws for `path`. A decoder stuck opening a pipe fails the test instead
// of hanging it: the pipe then gets a writer that leaves at once, so the stuck open returns.
std::string failure(Loader loader, const fs::path& path)
{
    // std::launch::async forces a real thread, so wait_for below can time out; a deferred launch
    // would run only inside get(). Capturing by reference holds because get() is reached before
    // loader and path leave scope.
    auto result = std::async(std::launch::async, [&]() -> std::string {
        try {
            decode(loader, path);
        } catch (const Error& e) {
            return e.what();
        }
        return "no error";
    });
    // Twenty seconds is only a ceiling for a stuck open. On timeout the test is marked failed, but
    // it still waits for the result below.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "still opening " << path;
#if !defined(_WIN32)
        // O_NONBLOCK makes this open return at once instead of waiting. When the loader is blocked
        // opening the pipe for reading, this writer completes that open, and closing it straight
        // away leaves the pipe with no writer.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
#endif
    }
    // get() blocks until the decode thread ends, whether or not the timeout fired.
    return result.get();
}

TEST(RequireRegularSource, RefusesWhatIsNotAFileWhateverItsNameSays)
{
    TempFolder folder;
    // Folders carrying media extensions, so the check must go by the file's type rather than its
    // name.
    fs::create_directory(folder.path() / "x.gif");
    fs::create_directory(folder.path() / "x.mp4");
    struct Row {
        const char* what;
        fs::path path;
        Loader loader;
        std::string message;
    };
    // Each message names only the path's last component, e.g. "x.gif", never the temporary folder
    // around it.
    std::vector<Row> table = {
        {"folder named as a GIF", folder.path() / "x.gif", Loader::gif,
         "x.gif is a folder, not a GIF or video file."},
        {"folder named as a video", folder.path() / "x.mp4", Loader::video,
         "x.mp4 is a folder, not a GIF or video file."},
        {"missing GIF", folder.path() / "gone.gif", Loader::gif,
         "Could not open gone.gif: the file does not exist (it may have been moved, renamed or "
         "deleted)."},
        {"missing video", folder.path() / "gone.mp4", Loader::video,
         "Could not open gone.mp4: the file does not exist (it may have been moved, renamed or "
         "deleted)."},
    };
#if !defined(_WIN32)
    // The causes as POSIX systems name them.
    testing_support::write_bytes(folder.path() / "plain.gif", "GIF89a");
    // Opening through plain.gif as if it were a folder gives the POSIX "not a directory" cause.
    table.push_back({"path through a file", folder.path() / "plain.gif" / "x.gif", Loader::gif,
                     "Could not open x.gif: a part of its path is a file, not a folder."});
    // A 300-character component exceeds the usual 255-byte name limit, so the open fails with the
    // name-too-long cause.
    table.push_back({"name too long", folder.path() / (std::string(300, 'a') + ".gif"), Loader::gif,
                     "Could not open " + std::string(300, 'a') +
                         ".gif: its name is too long for the file system."});
    for (const char* name : {"pipe.gif", "pipe.mp4"}) {
        const fs::path pipe = folder.path() / name;
        // Mode 0600 makes a named pipe the owner can read. One pipe is made for each loader, and
        // the loader is chosen from the extension.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << "mkfifo " << pipe;
        table.push_back(
            {"named pipe", pipe, pipe.extension() == ".gif" ? Loader::gif : Loader::video,
             std::string(name) + " is a pipe, not a file, and cannot be read as a GIF or video."});
    }
    // The device rows are added only where /dev/null is a character device; its message names it
    // by its last component, null.
    if (fs::is_character_file("/dev/null")) {
        table.push_back({"device, GIF loader", "/dev/null", Loader::gif,
                         "null is a device, not a file, and cannot be read as a GIF or video."});
        table.push_back({"device, video loader", "/dev/null", Loader::video,
                         "null is a device, not a file, and cannot be read as a GIF or video."});
    }
    // A link is judged by what it points at.
    fs::create_directory_symlink(folder.path() / "x.gif", folder.path() / "link.gif");
    // The link points at the x.gif folder, yet the message names the link itself.
    table.push_back({"link to a folder", folder.path() / "link.gif", Loader::gif,
                     "link.gif is a folder, not a GIF or video file."});
#endif
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        if (row.loader == Loader::video && !video_decoding_available())
            continue;
        EXPECT_EQ(failure(row.loader, row.path), row.message);
    }
}

#if !defined(_WIN32)
TEST(RequireRegularSource, NamesWhyAFileCannotBeOpened)
{
    // Root bypasses permission bits, so the open would succeed and the expected message would
    // never appear.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, who may read any file";
    TempFolder folder;
    const fs::path locked = folder.path() / "locked.gif";
    testing_support::write_bytes(locked, "GIF89a");
    // perms::none clears every permission bit, so opening for reading fails with permission
    // denied.
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(failure(Loader::gif, locked), "Could not open locked.gif: permission denied.");
}
#endif

} // namespace
} // namespace vantelle
