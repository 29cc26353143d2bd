#pragma once

#include "base/export_settings.h"

#include <optional>

namespace vantelle {

// The settings that hold one of a control's choices, each read through its helper here: the
// stored text stays what the control shows, and no other code compares it with a choice's text.

enum class ScriptType { TextureAnim, ManualUv };

// The script family script_type_var names; a text that is neither choice reads as the default,
// llSetTextureAnim.
ScriptType read_script_type(const ExportSettings& settings);

enum class CullMode { None, KeepEveryX, RemoveDuplicates };

// The culling cull_mode_var names; any other text culls nothing.
CullMode read_cull_mode(const ExportSettings& settings);

// The fixed column count of columns_var, at least 1, or no value for "Auto".
// Throws Error when the text is neither "Auto" nor a whole number.
std::optional<int> read_columns(const ExportSettings& settings);

// The atlas width of size_var. Throws Error unless the text is a whole number from 1 to 65536.
int read_atlas_size(const ExportSettings& settings);

} // namespace vantelle
