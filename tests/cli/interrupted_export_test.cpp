// Kills or interrupts vantelle-cli in the middle of an export, as a crash, Ctrl-C or a shutdown
// would, and checks what that leaves under the final names. POSIX process control; built on POSIX
// only.
#include "base/atomic_write.h"
#include "sources/gif_test_helpers.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vantelle {
namespace {

using testing_support::GifColour;
using testing_support::GifImageSpec;
using testing_support::GifRecipe;
using testing_support::read_file_bytes;
using testing_support::TempFolder;

using Files = std::map<std::string, std::string>; // final name -> bytes

// Frames of noise that neither the culling nor the PNG compression can make small, so that
// each atlas takes a while to encode and write. Index 0 is transparent, so the frames have
// transparent pixels: such a source is loaded whole and each atlas encoded as it is written,
// which takes long enough to be caught in the middle (an opaque source has its atlases encoded
// during the decode and written in a moment).
std::string noisy_gif(int frames, int side)
{
    std::mt19937 bits(7);
    GifRecipe recipe;
    recipe.width = recipe.height = side;
    for (int i = 0; i < 256; ++i)
        recipe.global_colours.push_back({static_cast<std::uint8_t>(bits()),
                                         static_cast<std::uint8_t>(bits()),
                                         static_cast<std::uint8_t>(bits())});
    for (int f = 0; f < frames; ++f) {
        GifImageSpec image;
        image.width = image.height = side;
        image.has_control = true;
        image.delay_cs = 10;
        image.transparent = 0;
        image.indices.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
        for (std::uint8_t& index : image.indices)
            index = static_cast<std::uint8_t>(bits());
        recipe.images.push_back(std::move(image));
    }
    return make_gif(recipe);
}

pid_t start_cli(const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {VANTELLE_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// As start_cli, with standard input read from `input`, standard error written to `errors` and
// the temporary folder (where standard input is spooled) at `temporary`.
pid_t start_cli_reading(const std::vector<std::string>& arguments,
                        const std::filesystem::path& input, const std::filesystem::path& errors,
                        const std::filesystem::path& temporary)
{
    std::vector<std::string> all = {VANTELLE_CLI_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"TMPDIR=" + temporary.string()};
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("TMPDIR="))
            variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

int wait_for(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

Files final_files(const std::filesystem::path& folder)
{
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!is_temporary_file_name(name))
            files[name] = read_file_bytes(entry.path());
    }
    return files;
}

std::vector<std::filesystem::path> temporaries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (is_temporary_file_name(entry.path().filename().string()))
            found.push_back(entry.path());
    return found;
}

// Returns once `name` in `folder` is being written (its temporary file is there, or, for a writer
// without one, the file changed since `written`), or after a minute.
void wait_until_writing(const std::filesystem::path& folder, const std::string& name,
                        std::filesystem::file_time_type written)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        bool writing = std::filesystem::last_write_time(folder / name) != written;
        for (const std::filesystem::path& t : temporaries(folder))
            writing = writing || t.filename().string().starts_with("." + name + ".");
        if (writing || std::chrono::steady_clock::now() > give_up)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(InterruptedExport, EveryFinalNameHoldsTheOldFileOrTheNewOneWhole)
{
    TempFolder temp;
    const std::filesystem::path gif = temp.path() / "big.gif";
    testing_support::write_bytes(gif, noisy_gif(96, 256));
    const std::filesystem::path out = temp.path() / "out";
    const std::filesystem::path reference = temp.path() / "reference";
    // Six 1024 x 1024 atlases of sixteen frames each; the second export keeps the names but
    // changes every atlas and script, and adds a script.
    const std::vector<std::string> common = {"convert",      gif.string(),   "--quiet",
                                             "--split",      "--max-frames", "16",
                                             "--atlas-size", "1024"};
    std::vector<std::string> first = common;
    first.insert(first.end(), {"-o", out.string()});
    std::vector<std::string> second = common;
    second.insert(second.end(), {"--start", "1", "--fps", "12", "--ping-pong"});
    std::vector<std::string> second_here = second;
    second_here.insert(second_here.end(), {"-o", out.string()});
    second.insert(second.end(), {"-o", reference.string()});

    for (const auto& run : {first, second}) {
        const int status = wait_for(start_cli(run));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const Files old_files = final_files(out);
    const Files new_files = final_files(reference);
    const std::string third = "big_sl_atlas_1024x1024_part_03.png";
    ASSERT_TRUE(old_files.contains(third) && new_files.contains(third));
    ASSERT_NE(old_files.at(third), new_files.at(third));
    const auto third_written = std::filesystem::last_write_time(out / third);

    // Killed while the third atlas is being written: its temporary file is there, or (a writer
    // without one) the final file has been touched.
    const pid_t pid = start_cli(second_here);
    ASSERT_GT(pid, 0);
    wait_until_writing(out, third, third_written);
    kill(pid, SIGKILL);
    const int status = wait_for(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the export ended before it could be killed";

    const Files after = final_files(out);
    for (const auto& [name, bytes] : after) {
        SCOPED_TRACE(name);
        const bool is_old = old_files.contains(name) && old_files.at(name) == bytes;
        const bool is_new = new_files.contains(name) && new_files.at(name) == bytes;
        EXPECT_TRUE(is_old || is_new)
            << "a final name holds " << bytes.size() << " bytes of neither export";
    }
    // The atlases before the third were finished, the old ones after it untouched.
    EXPECT_EQ(after.at("big_sl_atlas_1024x1024_part_01.png"),
              new_files.at("big_sl_atlas_1024x1024_part_01.png"));
    EXPECT_EQ(after.at("big_sl_atlas_1024x1024_part_06.png"),
              old_files.at("big_sl_atlas_1024x1024_part_06.png"));
    EXPECT_EQ(after.at("big_basic_loop.lsl"), old_files.at("big_basic_loop.lsl"));
    EXPECT_FALSE(after.contains("big_ping_pong.lsl"));

    // What the kill left is hidden; the next export takes it away once it is old enough not to
    // belong to a running one.
    const std::vector<std::filesystem::path> left = temporaries(out);
    for (const std::filesystem::path& t : left) {
        EXPECT_TRUE(t.filename().string().starts_with(".")) << t;
        std::filesystem::last_write_time(t, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(1));
    }
    const int rerun = wait_for(start_cli(second_here));
    ASSERT_TRUE(WIFEXITED(rerun) && WEXITSTATUS(rerun) == 0) << "status " << rerun;
    EXPECT_TRUE(temporaries(out).empty());
    for (const auto& [name, bytes] : new_files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file_bytes(out / name), bytes);
    }
}

// Ctrl-C stops the export between two files: exit code 130, a line naming what was written,
// each final name old or whole and new, no temporary file, and standard input's spool gone.
TEST(InterruptedExport, CtrlCStopsBetweenFilesAndSaysWhatWasWritten)
{
    TempFolder temp;
    const std::filesystem::path gif = temp.path() / "big.gif";
    testing_support::write_bytes(gif, noisy_gif(96, 256));
    const std::filesystem::path out = temp.path() / "out";
    const std::filesystem::path reference = temp.path() / "reference";
    const std::filesystem::path spool = temp.path() / "spool";
    const std::filesystem::path errors = temp.path() / "errors.txt";
    std::filesystem::create_directory(spool);
    const std::vector<std::string> first = {"convert",      "-",         "--quiet",      "--split",
                                            "--max-frames", "16",        "--atlas-size", "1024",
                                            "-o",           out.string()};
    std::vector<std::string> second = first;
    second.insert(second.end() - 2, {"--start", "1", "--fps", "12", "--ping-pong"});
    std::vector<std::string> second_reference = second;
    second_reference.back() = reference.string();
    for (const auto& run : {first, second_reference}) {
        const int status = wait_for(start_cli_reading(run, gif, errors, spool));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    const Files old_files = final_files(out);
    const Files new_files = final_files(reference);

    const std::string third = "stdin_sl_atlas_1024x1024_part_03.png";
    const auto third_written = std::filesystem::last_write_time(out / third);
    const pid_t pid = start_cli_reading(second, gif, errors, spool);
    ASSERT_GT(pid, 0);
    wait_until_writing(out, third, third_written);
    kill(pid, SIGINT);
    const int status = wait_for(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 130);

    const std::string said = testing_support::read_file_bytes(errors);
    EXPECT_TRUE(said.starts_with("vantelle-cli: Interrupted; wrote "
                                 "stdin_sl_atlas_1024x1024_part_01.png, "
                                 "stdin_sl_atlas_1024x1024_part_02.png, "))
        << said;
    EXPECT_NE(said.find(" in " + out.string() + "; nothing else was changed.\n"), std::string::npos)
        << said;

    const Files after = final_files(out);
    for (const auto& [name, bytes] : after) {
        SCOPED_TRACE(name);
        const bool is_new = new_files.contains(name) && new_files.at(name) == bytes;
        // What the line names is this export's; every other name is untouched.
        EXPECT_EQ(is_new, said.find(name) != std::string::npos);
        if (!is_new) {
            EXPECT_TRUE(old_files.contains(name) && old_files.at(name) == bytes);
        }
    }
    EXPECT_TRUE(temporaries(out).empty());
    EXPECT_TRUE(std::filesystem::is_empty(spool));
}

// Ctrl-C during a batch lets the file at hand finish whole and begins no other.
TEST(InterruptedExport, CtrlCEndsABatchAfterTheFileAtHand)
{
    TempFolder temp;
    const std::string bytes = noisy_gif(32, 256);
    testing_support::write_bytes(temp.path() / "first.gif", bytes);
    testing_support::write_bytes(temp.path() / "second.gif", bytes);
    const std::filesystem::path out = temp.path() / "out";
    const std::filesystem::path errors = temp.path() / "errors.txt";
    const pid_t pid = start_cli_reading({"batch", (temp.path() / "first.gif").string(),
                                         (temp.path() / "second.gif").string(), "--quiet",
                                         "--split", "--max-frames", "16", "-o", out.string()},
                                        "/dev/null", errors, temp.path());
    ASSERT_GT(pid, 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Once the first file's first atlas is being written.
    const auto writing = [&] {
        std::error_code error;
        return std::filesystem::exists(out, error) && !std::filesystem::is_empty(out, error);
    };
    while (!writing() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, SIGINT);
    const int status = wait_for(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(testing_support::read_file_bytes(errors),
              "vantelle-cli: Interrupted after 1 of 2 files.\n");
    EXPECT_TRUE(std::filesystem::exists(out / "first_multi_atlas_controller.lsl"));
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_FALSE(entry.path().filename().string().starts_with("second")) << entry.path();
    EXPECT_TRUE(temporaries(out).empty());
}

} // namespace
} // namespace vantelle
