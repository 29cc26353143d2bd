#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The face number scripts use for every side of the prim.
inline constexpr int ALL_SIDES_FACE = -1;

enum class AnimMode { Loop, PingPong, OneShot };

// The arguments of one llSetTextureAnim call in frame mode.
struct TextureAnim {
    AnimMode mode = AnimMode::Loop;
    int sizex = 1;
    int sizey = 1;
    int start = 0;
    int length = 1;
    double rate = 10.0; // frames a second
};

// One texture a script puts on the face and how it animates it there.
struct ScriptedTexture {
    std::string texture_name; // the inventory name, unescaped
    TextureAnim anim;
    // Seconds the face shows the whole texture before the animation starts: llSetTexture makes
    // the script sleep before its next call.
    double sleep_before_anim = 0.0;
    // Seconds until a controller's timer moves on to the next texture; none for a single script.
    std::optional<double> duration;
};

// Which of the program's scripts was read.
enum class ScriptKind { TextureAnim, Controller, ManualUv, ManualUvController };

// What one of the program's scripts does to its face. A Manual UV script steps its own frames
// with a timer; a controller plays `textures` in order, then starts again.
struct ScriptPlan {
    std::string script_name;
    ScriptKind kind = ScriptKind::TextureAnim;
    int face = ALL_SIDES_FACE;
    std::vector<ScriptedTexture> textures;
};

// Reads the constants of an LSL script the program wrote (a single-atlas llSetTextureAnim or
// Manual UV script, or either kind of multi-atlas controller) from its text. Throws Error naming
// `script_name` when the text is not one of the program's scripts or a value cannot be read.
ScriptPlan read_script(std::string_view text, const std::string& script_name);

} // namespace vantelle
