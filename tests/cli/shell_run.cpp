#include "shell_run.h"

#include <cstdlib>

namespace vantelle::testing_support {

ShellRun run_shell(const TempFolder& temp, const std::string& command)
{
    const auto out = temp.path() / "stdout.txt";
    const auto err = temp.path() / "stderr.txt";
    const std::string line =
        "{ " + command + "; } >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(line.c_str());
#if defined(_WIN32)
    const int code = status;
#else
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return {code, read_file_bytes(out), read_file_bytes(err)};
}

ShellRun run_vantelle_cli(const TempFolder& temp, const std::string& arguments)
{
    return run_shell(temp, quoted(VANTELLE_CLI_PATH) + " " + arguments);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

} // namespace vantelle::testing_support
