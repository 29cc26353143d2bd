#include "sources/ffmpeg_api.h"

#include "platform/shared_library.h"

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

const FfmpegApi* load()
{
    static FfmpegApi api;
    const Libraries libraries;
    bool complete = true;
#define VANTELLE_FFMPEG_LOAD(library, name)                                                        \
    api.name =                                                                                     \
        libraries.library                                                                          \
            ? reinterpret_cast<decltype(&::name)>(shared_library_symbol(libraries.library, #name)) \
            : nullptr;                                                                             \
    complete = complete && api.name != nullptr;
    VANTELLE_FFMPEG_FUNCTIONS(VANTELLE_FFMPEG_LOAD)
#undef VANTELLE_FFMPEG_LOAD
    return complete ? &api : nullptr;
}

} // namespace

const FfmpegApi* ffmpeg_api()
{
    static const FfmpegApi* const api = load();
    return api;
}

} // namespace vantelle
