#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/failure_text.h"
#include "base/path_text.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <utility>

namespace vantelle {

QString Vantelle::choose_open_file()
{
    return QFileDialog::getOpenFileName(
        this, "Choose a GIF or video", QString(),
        "GIF/video files (*.gif *.mp4 *.mov *.avi *.webm *.mkv);;All files (*.*)");
}

void Vantelle::open_source()
{
    const QString path = choose_open_file();
    if (path.isEmpty())
        return;
    load_source(path_from_qt(path));
}

namespace {

// While a source decodes on this thread: a busy pointer, and the progress bar and file label
// telling how far it got. Everything goes back as it was when the load ends, however it ends.
class LoadingDisplay {
public:
    LoadingDisplay(QWidget& window, QProgressBar& bar, QLabel& label, QString name)
        : window_(window), bar_(bar), label_(label), name_(std::move(name)),
          old_range_(bar.minimum(), bar.maximum()), old_value_(bar.value()), old_text_(label.text())
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Whatever a closed file dialog left unpainted goes now, not after the load.
        window_.repaint();
        since_shown_.start();
    }
    ~LoadingDisplay()
    {
        QApplication::restoreOverrideCursor();
        bar_.setRange(old_range_.first, old_range_.second);
        bar_.setValue(old_value_);
        label_.setText(old_text_);
    }
    LoadingDisplay(const LoadingDisplay&) = delete;
    LoadingDisplay& operator=(const LoadingDisplay&) = delete;

    // A few times a second at most: painting every frame would slow the load down.
    void show(int decoded, int expected)
    {
        if (since_shown_.elapsed() < 100)
            return;
        since_shown_.restart();
        bar_.setRange(0, std::max(expected, decoded));
        bar_.setValue(decoded);
        label_.setText(
            expected > 0
                ? QString("Loading %1: frame %2 of about %3").arg(name_).arg(decoded).arg(expected)
                : QString("Loading %1: frame %2").arg(name_).arg(decoded));
        window_.repaint();
    }

private:
    QWidget& window_;
    QProgressBar& bar_;
    QLabel& label_;
    QString name_;
    std::pair<int, int> old_range_;
    int old_value_;
    QString old_text_;
    QElapsedTimer since_shown_;
};

} // namespace

void Vantelle::load_source(const std::filesystem::path& path)
{
    try {
        LoadingDisplay loading(*this, *progress, *file_label, qt_path(path.filename()));
        load_any_source(studio_, path,
                        [&loading](int decoded, int expected) { loading.show(decoded, expected); });
    } catch (const std::exception& e) {
        // The core has already dropped the old frames; the controls keep showing the old
        // source until a load succeeds. Playback stopped when decoding began.
        if (!studio_.preview_running)
            stop_preview();
        show_message(MessageKind::Critical,
                     "Could not load file:\n" +
                         qt_text(failure_text(e, "load " + path_to_utf8(path.filename()))));
        return;
    }
    add_recent_file(path);
    _show_loaded_source();
}

// The core has loaded a source and reset what depends on it; bring every control that shows
// the studio up to date.
void Vantelle::_show_loaded_source()
{
    stop_preview();
    QStringList indices;
    for (std::size_t i = 0; i < studio_.frames.size(); ++i)
        indices << QString::number(i);
    for (QComboBox* box : {start_combo, end_combo}) {
        box->clear();
        box->addItems(indices);
    }
    sync_controls();
    // The load wrote these settings; each write schedules a refresh of its own.
    for (const TextSetting setting : SETTINGS_WRITTEN_BY_LOAD)
        _setting_written(setting);
    file_label->setText(qt_path(studio_.source_path->filename()));
    show_preview_frame();
    refresh_outputs();
}

} // namespace vantelle
