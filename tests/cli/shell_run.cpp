#include "shell_run.h"

#include "base/path_text.h"

#include <cstdlib>

#if defined(_WIN32)
#include "platform/wide_text.h"
#endif

namespace vantelle::testing_support {

namespace {

// The program's standard output and error are text streams, which end lines with \r\n on
// Windows; the tests compare lines.
std::string text_lines(std::string text)
{
#if defined(_WIN32)
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    return lines;
#else
    return text;
#endif
}

} // namespace

ShellRun run_shell(const TempFolder& temp, const std::string& command)
{
    const auto out = temp.path() / "stdout.txt";
    const auto err = temp.path() / "stderr.txt";
#if defined(_WIN32)
    // cmd.exe runs the line, and drops the first and the last quote of a line that starts with
    // one: the whole line goes in one more pair.
    const std::string line = "\"" + command + " >" + quoted(path_to_utf8(out)) + " 2>" +
                             quoted(path_to_utf8(err)) + "\"";
    // In UTF-16, as a Windows shell passes names the ANSI code page cannot hold.
    const int status = _wsystem(wide_from_utf8(line).c_str());
#else
    const std::string line =
        "{ " + command + "; } >" + quoted(path_to_utf8(out)) + " 2>" + quoted(path_to_utf8(err));
    const int status = std::system(line.c_str());
#endif
#if defined(_WIN32)
    const int code = status;
#else
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return {code, text_lines(read_file_bytes(out)), text_lines(read_file_bytes(err))};
}

ShellRun run_vantelle_cli(const TempFolder& temp, const std::string& arguments)
{
    return run_shell(temp, quoted(VANTELLE_CLI_PATH) + " " + arguments);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace vantelle::testing_support
