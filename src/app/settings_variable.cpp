/*
 * Binds each panel setting to its field in an ExportSettings by reference. A write stores the
 * value there, then emits written with it, and get reads the field back, so no copy of a setting
 * is kept here.
 */
#include "app/settings_variable.h"

namespace vantelle {

TextVariable::TextVariable(std::string& target, QObject* parent) : QObject(parent), target_(target)
{
}

void TextVariable::set(const QString& text)
{
    // Stored before the signal, so a slot that calls get sees the new text.
    target_ = text.toStdString();
    emit written(text);
}

BoolVariable::BoolVariable(bool& target, QObject* parent) : QObject(parent), target_(target) {}

void BoolVariable::set(bool value)
{
    target_ = value;
    emit written(value);
}

SettingsVariables::SettingsVariables(ExportSettings& s)
    : start_var(s.start_var), end_var(s.end_var), size_var(s.size_var),
      columns_var(s.columns_var), fps_var(s.fps_var), face_var(s.face_var),
      script_type_var(s.script_type_var), cull_mode_var(s.cull_mode_var),
      cull_every_var(s.cull_every_var), dup_threshold_var(s.dup_threshold_var),
      script_basic_var(s.script_basic_var), script_pingpong_var(s.script_pingpong_var),
      script_oneshot_var(s.script_oneshot_var), split_var(s.split_var),
      max_frames_per_atlas_var(s.max_frames_per_atlas_var),
      video_sample_fps_var(s.video_sample_fps_var)
{
}

} // namespace vantelle
