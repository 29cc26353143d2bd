/*
 * Looks up a setting's one-sentence tooltip by the caption the panel shows, in a fixed table of
 * caption and text pairs held as string views. The caption is turned into UTF-8 once and compared
 * byte for byte against each name in table order. Matching is exact, so case, spacing and
 * punctuation must agree. A caption missing from the table gets an empty text.
 */
#include "app/setting_hints.h"

#include <string_view>
#include <utility>

namespace vantelle {

namespace {

// The two Second Life settings (atlas size and power-of-two height) say what Second Life does
// with the uploaded texture, since that is why they matter.
constexpr std::pair<std::string_view, std::string_view> HINTS[] = {
    {"Start frame", "The first frame of the source that goes into the export."},
    {"End frame", "The last frame of the source that goes into the export."},
    {"Atlas size",
     "The atlas width in pixels: Second Life keeps uploads at most 1024 pixels a side (2048 "
     "at a higher fee), and some viewers show even 2048 textures at 1024."},
    {"Power-of-two atlas height",
     "Makes the atlas height a power of two, because Second Life rounds every uploaded "
     "texture's sides to powers of two, mostly down, and would otherwise drop or squeeze rows."},
    {"Columns", "How many frames sit side by side in each atlas row; Auto picks a grid."},
    {"Keep motion",
     "Cuts every frame to one shared box instead of trimming each on its own, so a sprite "
     "that moves or grows keeps its motion."},
    {"Pixel art (sharp scaling)",
     "Enlarges each frame by the largest whole factor that fits its cell, every pixel a square "
     "block, so pixel art keeps crisp edges; a frame larger than its cell is shrunk as usual."},
    {"Bleed colour into transparency",
     "Gives the transparent pixels of each cell the colour of the nearest visible one, so "
     "Second Life's filtering and compression draw no dark halo around the frames."},
    {"Cell padding",
     "Pixels kept free on every side of each frame and filled with its edge, so the smaller "
     "versions of the texture seen from afar blend no neighbour into a frame."},
    {"Opaque atlas",
     "Fills the gaps between cells and writes the atlas without transparency; offered when "
     "every selected frame is fully opaque."},
    {"Mode", "Which frames to leave out: none, all but every X-th, or near duplicates."},
    {"Every X", "With Keep every X frame, keeps one frame in this many."},
    {"Duplicate threshold",
     "With Adaptive duplicate removal, how different a frame must be from the last kept one "
     "to stay (higher drops more)."},
    {"FPS / LSL speed", "The frames per second the scripts play the animation at."},
    {"SL face", "The face of the prim the scripts animate, or all of its sides."},
    {"Script type",
     "With llSetTextureAnim Second Life plays the grid itself; Manual UV steps the texture "
     "offsets from a timer, for grids llSetTextureAnim cannot show exactly."},
    {"Basic loop", "Writes a script that plays the frames in a loop."},
    {"Ping-pong", "Writes a script that plays the frames forward, then backward, in a loop."},
    {"One-shot", "Writes a script that plays the frames once and stops on the last."},
    {"Split into multiple atlases",
     "Spreads the frames over several atlases, with a script that plays them in turn."},
    {"Max frames per atlas", "With Split into multiple atlases, the most frames one atlas holds."},
};

} // namespace

QString setting_hint(const QString& caption)
{
    // Converting once lets each entry be compared as raw bytes without building a QString per
    // entry; "Pixel art (sharp scaling)" matches only a caption with exactly those bytes.
    const QByteArray wanted = caption.toUtf8();
    // A linear scan over the twenty-one entries that returns at the first hit, so a caption such
    // as "Every X" yields its own text and no later entry is looked at.
    for (const auto& [name, hint] : HINTS)
        if (wanted == QByteArray(name.data(), static_cast<qsizetype>(name.size())))
            return QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
    // Reached only when no name matched, for example "every x" in lower case; the caller gets an
    // empty QString.
    return {};
}

} // namespace vantelle
