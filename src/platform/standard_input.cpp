#include "platform/standard_input.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vantelle {

void set_standard_input_binary()
{
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
}

bool standard_input_is_terminal()
{
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

namespace {

// What a signal handler may read: fixed buffers, written before the handlers are installed.
// A signal handler can reach nothing else, so this state lives at file scope. On Windows they
// hold the UTF-16 names, since a name in the ANSI code page may lack the path's characters.
constexpr std::size_t PATH_UNITS = 4096;
std::filesystem::path::value_type g_file[PATH_UNITS];
std::filesystem::path::value_type g_folder[PATH_UNITS];
volatile std::sig_atomic_t g_armed = 0;

constexpr int ENDING_SIGNALS[] = {
    SIGINT,
    SIGTERM,
#if !defined(_WIN32)
    SIGHUP,
#endif
};

extern "C" void remove_and_end(int signal_number)
{
    if (g_armed) {
#if defined(_WIN32)
        _wremove(g_file);
        _wrmdir(g_folder);
#else
        // unlink and rmdir are safe in a handler.
        unlink(g_file);
        rmdir(g_folder);
#endif
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void copy_path(std::filesystem::path::value_type (&target)[PATH_UNITS],
               const std::filesystem::path& path)
{
    const std::filesystem::path::string_type& text = path.native();
    const std::size_t length = text.size() < PATH_UNITS ? text.size() : PATH_UNITS - 1;
    std::copy_n(text.data(), length, target);
    target[length] = 0;
}

} // namespace

RemovedOnSignal::RemovedOnSignal(const std::filesystem::path& file)
{
    g_armed = 0;
    copy_path(g_file, file);
    copy_path(g_folder, file.parent_path());
    g_armed = 1;
    for (const int signal_number : ENDING_SIGNALS)
        std::signal(signal_number, remove_and_end);
}

RemovedOnSignal::~RemovedOnSignal()
{
    for (const int signal_number : ENDING_SIGNALS)
        std::signal(signal_number, SIG_DFL);
    g_armed = 0;
}

} // namespace vantelle
