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
// "Auto" first; 7, 9, 11 and the numbers between the larger steps are deliberately absent.
inline constexpr std::array<std::string_view, 14> SUPPORTED_COLUMNS = {
    "Auto", "1", "2", "3", "4", "5", "6", "8", "10", "12", "16", "20", "24", "32"};

inline constexpr std::array<std::string_view, 3> CULL_MODES = {
    "None", "Keep every X frame", "Adaptive duplicate removal"};
inline constexpr std::array<std::string_view, 7> SL_FACES = {"ALL_SIDES", "0", "1", "2",
                                                             "3",         "4", "5"};
inline constexpr std::array<std::string_view, 2> SCRIPT_TYPES = {"llSetTextureAnim", "Manual UV"};

// A video load stops after this many frames.
inline constexpr int MAX_VIDEO_FRAMES = 500;
// A GIF whose logical screen is wider or taller than this is refused before anything is decoded.
inline constexpr int MAX_SOURCE_SIDE = 16384;

} // namespace vantelle
