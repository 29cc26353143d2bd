#pragma once

#include <filesystem>

namespace vantelle {

// What a source's frames are decoded from; messages name it ("This WebP ...").
enum class SourceKind { Gif, Video, Webp, Png, ImageSequence };

// The kind the file's first bytes show (the GIF, WebP and PNG signatures); when they show none of
// these or cannot be read, the kind its last extension names (".gif", ".webp", ".png", ".apng",
// in any letter case), and a video otherwise. Never throws: the loader names what is wrong.
SourceKind source_file_kind(const std::filesystem::path& path);

} // namespace vantelle
