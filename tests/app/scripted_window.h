#pragma once

#include "app/main_window.h"
#include "app/text_spin_box.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <utility>
#include <vector>

namespace vantelle {

inline const std::filesystem::path SAMPLE_GIF =
    std::filesystem::path(VANTELLE_SAMPLES_DIR) / "orbit.gif";

inline const QString MANUAL_UV_NOTE =
    "Manual UV mode is enabled.\nThis export will use llSetLinkPrimitiveParamsFast instead of "
    "llSetTextureAnim to improve compatibility with uneven atlas layouts and prevent transparent "
    "frame playback.";
inline const QString GRID_WARNING =
    "This GIF uses uneven frame spacing or non-aligned grid divisions that are not ideal for "
    "Second Life texture animation.\nTo avoid texture alignment issues, please switch to Manual "
    "UV mode.";

// The window with its dialogs answered by the test and its message boxes recorded.
class ScriptedWindow : public Vantelle {
public:
    using Vantelle::MessageKind;

    QString file_answer;
    // Several files chosen at once; file_answer alone when empty.
    QStringList files_answer;
    QString image_folder_answer;
    QString folder_answer;
    QStringList batch_answer;
    std::vector<std::pair<MessageKind, QString>> messages;
    // The answer to "stop the work and close?", and the questions asked.
    bool stop_answer = true;
    QStringList stop_questions;

    QComboBox* combo_offering(const QString& choice) const
    {
        for (QComboBox* box : findChildren<QComboBox*>())
            if (box->findText(choice) >= 0 && box != start_combo && box != end_combo)
                return box;
        return nullptr;
    }
    TextSpinBox* spin_at(int row_caption_index) const
    {
        return findChildren<TextSpinBox*>().at(row_caption_index);
    }

protected:
    QStringList choose_open_files() override
    {
        if (!files_answer.isEmpty())
            return files_answer;
        return file_answer.isEmpty() ? QStringList() : QStringList{file_answer};
    }
    QString choose_image_folder() override { return image_folder_answer; }
    QString choose_export_folder() override { return folder_answer; }
    QStringList choose_batch_files() override { return batch_answer; }
    QString choose_batch_folder() override { return folder_answer; }
    void show_message(MessageKind kind, const QString& text) override
    {
        messages.emplace_back(kind, text);
    }
    bool ask_to_stop_work(const QString& text) override
    {
        stop_questions << text;
        return stop_answer;
    }
};

// Runs everything that is queued until the work under way has ended and been shown, and the
// idle-time refreshes and the estimates they ask for are done.
inline void settle(const Vantelle& window)
{
    QElapsedTimer clock;
    clock.start();
    const auto quiet = [&] {
        return !window.estimate_pending() && !window.work_running() && !window.in_world_pending();
    };
    for (;;) {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        if (clock.elapsed() > 60000)
            return;
        if (quiet()) {
            // What arrived last (an estimate's lines) may have asked for a new layout, which
            // resizes the preview: that runs too before the test looks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (int round = 0; round < 3; ++round)
                QCoreApplication::processEvents();
            if (quiet())
                return;
        }
        QThread::msleep(1);
    }
}

} // namespace vantelle
