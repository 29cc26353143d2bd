#pragma once

#include "base/export_settings.h"

#include <QObject>
#include <QString>

#include <string>

namespace vantelle {

// One text setting as its controls see it. The text lives in the studio's ExportSettings, so the
// core always reads what the control shows; every write, by the user or the program, is announced,
// also when the text does not change.
class TextVariable : public QObject {
    Q_OBJECT
public:
    explicit TextVariable(std::string& target, QObject* parent = nullptr);

    QString get() const { return QString::fromStdString(target_); }
    void set(const QString& text);

signals:
    void written(const QString& text);

private:
    std::string& target_;
};

// The same for the state of a check button.
class BoolVariable : public QObject {
    Q_OBJECT
public:
    explicit BoolVariable(bool& target, QObject* parent = nullptr);

    bool get() const { return target_; }
    void set(bool value);

signals:
    void written(bool value);

private:
    bool& target_;
};

// The sixteen settings of the panel, bound to one ExportSettings that must outlive them.
struct SettingsVariables {
    explicit SettingsVariables(ExportSettings& settings);

    TextVariable start_var;
    TextVariable end_var;
    TextVariable size_var;
    TextVariable columns_var;
    TextVariable fps_var;
    TextVariable face_var;
    TextVariable script_type_var;
    TextVariable cull_mode_var;
    TextVariable cull_every_var;
    TextVariable dup_threshold_var;
    BoolVariable script_basic_var;
    BoolVariable script_pingpong_var;
    BoolVariable script_oneshot_var;
    BoolVariable split_var;
    TextVariable max_frames_per_atlas_var;
    TextVariable video_sample_fps_var;  // no control shows it
};

} // namespace vantelle
