#pragma once

#include <array>
#include <string_view>

namespace vantelle {

inline constexpr std::string_view APP_TITLE = "Vantelle";
inline constexpr std::string_view APP_VERSION = "1.2.23";
inline constexpr std::string_view SECOND_LIFE_DISCLAIMER =
    "Second Life is a trademark of Linden Research, Inc. Vantelle is an independent third-party "
    "tool and is not affiliated with or endorsed by Linden Research, Inc.";

inline constexpr std::array<int, 3> SUPPORTED_ATLAS_SIZES = {512, 1024, 2048};
inline constexpr std::string_view AUTO_COLUMNS = "Auto";
// "Auto" first; 7, 9, 11 and the numbers between the larger steps are deliberately absent.
inline constexpr std::array<std::string_view, 14> SUPPORTED_COLUMNS = {
    AUTO_COLUMNS, "1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "20", "24", "32"};

inline constexpr std::string_view CULL_NONE = "None";
inline constexpr std::string_view CULL_KEEP_EVERY_X = "Keep every X frame";
inline constexpr std::string_view CULL_REMOVE_DUPLICATES = "Adaptive duplicate removal";
inline constexpr std::array<std::string_view, 3> CULL_MODES = {CULL_NONE, CULL_KEEP_EVERY_X,
                                                               CULL_REMOVE_DUPLICATES};
inline constexpr std::array<std::string_view, 7> SL_FACES = {"ALL_SIDES", "0", "1", "2",
                                                             "3",         "4", "5"};
inline constexpr std::string_view SCRIPT_TYPE_TEXTURE_ANIM = "llSetTextureAnim";
inline constexpr std::string_view SCRIPT_TYPE_MANUAL_UV = "Manual UV";
inline constexpr std::array<std::string_view, 2> SCRIPT_TYPES = {SCRIPT_TYPE_TEXTURE_ANIM,
                                                                 SCRIPT_TYPE_MANUAL_UV};

// A video load stops after this many frames.
inline constexpr int MAX_VIDEO_FRAMES = 500;
// A GIF whose logical screen holds more pixels than a square of this side is refused before
// anything is decoded. The area counts, not a side: a 65535 x 1 strip is a small picture.
inline constexpr int MAX_SOURCE_SIDE = 16384;
inline constexpr long long MAX_SOURCE_PIXELS =
    static_cast<long long>(MAX_SOURCE_SIDE) * MAX_SOURCE_SIDE;
// A GIF, WebP or APNG holds every frame at the size of its whole picture area, so a file of a few
// hundred bytes can declare gigabytes of frames. Its frames may hold this many pixels in all (500
// of 1920 x 1080 fit).
inline constexpr long long MAX_ANIMATION_FRAME_PIXELS = 1LL << 30;

} // namespace vantelle
