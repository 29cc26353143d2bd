/*
 * Picks the loader for a source file: its content first, then its extension, with video as the
 * fallback. kind_from_content reads up to 12 bytes from a regular file only, checks the GIF
 * signatures itself and asks the WebP and PNG loaders' tests for theirs. source_file_kind looks at
 * the extension only when the content settles nothing.
 */
#include "sources/source_kind.h"

#include "base/path_text.h"
#include "sources/apng_loader.h"
#include "sources/webp_loader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

std::optional<SourceKind> kind_from_content(const std::filesystem::path& path)
{
    // Only a regular file is opened: opening a pipe would wait for a writer, and the loader
    // names what anything else is.
    std::error_code error;
    // The error_code overload returns false for a missing path instead of throwing, which keeps
    // source_file_kind from throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::array<std::uint8_t, 12> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // Covers only the bytes actually read, so a file shorter than 12 bytes never shows the zeroed
    // tail to the signature tests.
    const std::span<const std::uint8_t> read(head.data(), static_cast<std::size_t>(in.gcount()));
    if (read.size() >= 6 &&
        (std::memcmp(read.data(), "GIF87a", 6) == 0 || std::memcmp(read.data(), "GIF89a", 6) == 0))
        return SourceKind::Gif;
    if (starts_as_webp(read))
        return SourceKind::Webp;
    if (starts_as_png(read))
        return SourceKind::Png;
    return std::nullopt;
}

} // namespace

SourceKind source_file_kind(const std::filesystem::path& path)
{
    if (const std::optional<SourceKind> kind = kind_from_content(path))
        return *kind;
    const std::string extension = lower_case_extension(path);
    if (extension == ".gif")
        return SourceKind::Gif;
    if (extension == ".webp")
        return SourceKind::Webp;
    if (extension == ".png" || extension == ".apng")
        return SourceKind::Png;
    // Any other extension, a missing one included, is tried as a video.
    return SourceKind::Video;
}

} // namespace vantelle
