#include "sources/ffmpeg_api.h"

#include "platform/shared_library.h"

#include <optional>
#include <string>

namespace vantelle {
namespace {

// The file name of one of FFmpeg's libraries, for the major version the program was built
// against: the interface of another version may differ.
std::string library_file(const char* name, int major)
{
    const std::string version = std::to_string(major);
#if defined(_WIN32)
    return std::string(name) + "-" + version + ".dll";
#elif defined(__APPLE__)
    return std::string("lib") + name + "." + version + ".dylib";
#else
    return std::string("lib") + name + ".so." + version;
#endif
}

struct Libraries {
    void* avutil = open_shared_library(library_file("avutil", LIBAVUTIL_VERSION_MAJOR));
    void* avcodec = open_shared_library(library_file("avcodec", LIBAVCODEC_VERSION_MAJOR));
    void* avformat = open_shared_library(library_file("avformat", LIBAVFORMAT_VERSION_MAJOR));
    void* swscale = open_shared_library(library_file("swscale", LIBSWSCALE_VERSION_MAJOR));
};

// The table, or no value when a library or a function of it is missing.
std::optional<FfmpegApi> load()
{
    const Libraries libraries;
    FfmpegApi api;
    bool complete = true;
#define VANTELLE_FFMPEG_LOAD(library, name)                                                        \
    api.name =                                                                                     \
        libraries.library                                                                          \
            ? reinterpret_cast<decltype(&::name)>(shared_library_symbol(libraries.library, #name)) \
            : nullptr;                                                                             \
    complete = complete && api.name != nullptr;
    VANTELLE_FFMPEG_FUNCTIONS(VANTELLE_FFMPEG_LOAD)
#undef VANTELLE_FFMPEG_LOAD
    if (!complete)
        return std::nullopt;
    return api;
}

} // namespace

// The libraries are the process's, loaded once and never unloaded, so the table of their
// functions is the process's too: filled on the first call (C++ makes that thread-safe) and
// never changed afterwards. Pictures held by any source call through it until the program ends.
const FfmpegApi* ffmpeg_api()
{
    static const std::optional<FfmpegApi> api = load();
    return api ? &*api : nullptr;
}

} // namespace vantelle
