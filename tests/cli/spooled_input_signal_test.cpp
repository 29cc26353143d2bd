// Ends vantelle-cli with a signal while it is still reading standard input, and checks that its
// spooled copy goes with it. POSIX process control; built on POSIX only.
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace vantelle {
namespace {

using testing_support::TempFolder;

// Starts `vantelle-cli estimate -` reading the pipe's end `input`, its temporary folder `spool`.
pid_t start_reading(int input, int other_end, const std::filesystem::path& spool)
{
    const char* old = std::getenv("TMPDIR");
    const std::string kept = old ? old : "";
    ::setenv("TMPDIR", spool.c_str(), 1);
    std::string program = VANTELLE_CLI_PATH, command = "estimate", dash = "-";
    char* argv[] = {program.data(), command.data(), dash.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addclose(&actions, other_end);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (old)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    return failed ? -1 : pid;
}

// Whether the spooled copy exists yet, within a few seconds.
bool spool_appears(const std::filesystem::path& spool)
{
    for (int i = 0; i < 500; ++i) {
        for (const auto& entry : std::filesystem::directory_iterator(spool))
            if (std::filesystem::exists(entry.path() / "stdin.gif"))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(SpooledInput, GoesWithAProcessASignalEnds)
{
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        TempFolder spool("vantelle-spool");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t pid = start_reading(ends[0], ends[1], spool.path());
        ::close(ends[0]);
        ASSERT_GT(pid, 0);
        const std::string head = "GIF89a" + std::string(100'000, '\0');
        ASSERT_EQ(::write(ends[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
        EXPECT_TRUE(spool_appears(spool.path()));
        ::kill(pid, signal_number);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(ends[1]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_TRUE(std::filesystem::is_empty(spool.path()));
    }
}

} // namespace
} // namespace vantelle
