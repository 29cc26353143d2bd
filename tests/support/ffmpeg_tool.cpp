/*
 * Lets tests ask whether FFmpeg's command-line tool can write with a given encoder, and run it
 * through the shell. On Windows both functions simply report the tool as absent. Elsewhere a
 * private helper runs a command through popen with standard error merged into the output it
 * returns. A run counts as failed when the command could not start, printed anything at all, or
 * left no output file.
 */
#include "support/ffmpeg_tool.h"

#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vantelle::testing_support {

#if defined(_WIN32)

std::optional<std::string> ffmpeg_tool_unavailable(const std::string&)
{
    return "FFmpeg's command-line tool is not part of the Windows test run";
}

void run_ffmpeg_tool(const std::string&, const std::filesystem::path&)
{
    throw std::runtime_error("FFmpeg's command-line tool is not part of the Windows test run");
}

#else

namespace {

// What `command` printed on its standard output and error, or no value when it could not run.
std::optional<std::string> output_of(const std::string& command)
{
    // Appending 2>&1 sends standard error into the same pipe, so the tool's error messages come
    // back in the text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
        text.append(block, n);
    // A nonzero wait status is appended to the text, which also makes the text nonempty, so
    // run_ffmpeg_tool treats it as failure.
    const int status = pclose(pipe);
    if (status != 0)
        text += "\n(exit status " + std::to_string(status) + ")";
    return text;
}

} // namespace

std::optional<std::string> ffmpeg_tool_unavailable(const std::string& encoder)
{
    // A missing tool makes the shell print its own message, which lacks the "Encoder NAME"
    // heading, so a missing tool and a missing encoder land in the same branch.
    const auto help = output_of("ffmpeg -hide_banner -h encoder=" + encoder);
    if (!help || help->find("Encoder " + encoder) == std::string::npos)
        return "FFmpeg's command-line tool with the " + encoder +
               " encoder is not installed (Debian's ffmpeg package has it)";
    return std::nullopt;
}

void run_ffmpeg_tool(const std::string& arguments, const std::filesystem::path& output)
{
    // The output path is wrapped in single quotes for the shell, while the arguments are passed as
    // given.
    const auto said = output_of("ffmpeg -y -hide_banner -loglevel error " + arguments + " '" +
                                output.string() + "'");
    std::error_code error;
    // The error_code form of exists cannot throw; a filesystem error makes it return false, so it
    // also counts as failure.
    if (!said || !said->empty() || !std::filesystem::exists(output, error))
        throw std::runtime_error("ffmpeg " + arguments + " failed: " + said.value_or("not run"));
}

#endif

} // namespace vantelle::testing_support
