#pragma once

#include "inworld/in_world_show.h"
#include "studio/studio.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;

namespace vantelle {

class PrettyCheckBox;
class TaskToken;

// The preview's "In Second Life" view: the export the settings would make, made in memory and
// played as Second Life will play it, at a distance the user picks, with a line saying what the
// upload will do. The window owns it and hands it the studio whenever something the export
// depends on changes; it makes the playback on a thread of its own, never freezing the window,
// and drops a playback that newer settings have overtaken.
class InWorldView : public QObject {
    Q_OBJECT
public:
    // Builds the controls as children of `parent`; the window places them.
    explicit InWorldView(QWidget* parent);
    // Stops the playback being made and waits for its thread.
    ~InWorldView() override;

    PrettyCheckBox* toggle = nullptr;  // "In Second Life"
    QComboBox* distance_box = nullptr; // Near, Medium, Far
    QLabel* line = nullptr;            // what it plays and what the upload does; hidden when off

    bool is_on() const;
    // The playback on show, when the view is on and one has arrived.
    const InWorldShow* show() const;
    // Whether a playback asked for has not arrived yet.
    bool pending() const { return pending_; }
    // The timeline entry on screen.
    int position = 0;

    // Makes the playback of `studio`'s export anew, a moment after the last call (a crop drag
    // calls this at every step), when the view is on. `stem` names the textures as the export
    // would. Nothing while off or with no frames.
    void request(const Studio& studio, const std::string& stem);
    // Drops the playback and any being made (a new source is loading).
    void clear();

signals:
    // The view was turned on or off, a playback arrived or was dropped: the preview redraws.
    void changed();

private:
    // Starts the job for what `request` or a new distance asked.
    void _start();
    void _arrived(std::uint64_t request, std::shared_ptr<const MadeExport> made,
                  std::shared_ptr<const InWorldShow> show, const std::string& failure);
    void _set_line(const QString& text);
    Distance _distance() const;

    // What the next job makes: the studio's copy when the export must be made again, else the
    // export made last, only played at another distance.
    std::shared_ptr<const Studio> wanted_studio_;
    std::string wanted_stem_;
    std::shared_ptr<const MadeExport> made_;
    ExportSettings made_settings_; // the settings made_ was made with
    std::shared_ptr<const InWorldShow> show_;
    bool pending_ = false;

    QTimer settle_timer_;
    QThreadPool pool_;
    std::uint64_t latest_request_ = 0;
    std::shared_ptr<TaskToken> running_task_;
};

} // namespace vantelle
