#include "platform/home_folder.h"

#if defined(_WIN32)
#include <cstdlib>
#include <string>
#else
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>
#endif

namespace vantelle {

std::filesystem::path home_folder()
{
#if defined(_WIN32)
    // The wide lookup keeps letters outside the ANSI code page; HOMEDRIVE and HOMEPATH are the
    // older spelling of the same folder.
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return std::filesystem::path(profile);
    const wchar_t* drive = _wgetenv(L"HOMEDRIVE");
    const wchar_t* folder = _wgetenv(L"HOMEPATH");
    if (drive && folder && *folder)
        return std::filesystem::path(std::wstring(drive) + folder);
    return {};
#else
    // HOME first, as shells do, so that a user who moves it is followed; the password database
    // serves programs started without it.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home);
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return std::filesystem::path(found->pw_dir);
    return {};
#endif
}

} // namespace vantelle
