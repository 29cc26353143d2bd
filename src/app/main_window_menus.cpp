#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "sources/image_sequence_loader.h"
#include "studio/recent_files.h"

#include <QAbstractSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

namespace vantelle {

void Vantelle::_build_menu()
{
    // The shortcut text is part of each label: the keys are handled by _bind_shortcuts, after
    // the focused control has seen them, not by the menu.
    QMenu* file = menuBar()->addMenu("File");
    file->addAction("Open...   Ctrl+O", this, [this] { open_source(); });
    file->addAction("Open Image Folder...", this, [this] { open_image_folder(); });
    recent_menu = file->addMenu("Recent Files");
    file->addSeparator();
    file->addAction("Export...   Ctrl+E", this, [this] { export_assets(); });
    file->addAction("Batch Process...", this, [this] { batch_process(); });
    file->addSeparator();
    file->addAction("Terms of Use", this, [this] { show_terms(); });
    file->addAction("Privacy Policy", this, [this] { show_privacy(); });
    file->addAction("About", this, [this] { show_about(); });
    file->addSeparator();
    file->addAction("Exit", this, [this] { close(); });
    refresh_recent_menu();
}

void Vantelle::add_recent_file(const std::filesystem::path& path)
{
    recent_files_ = with_recent_file(std::move(recent_files_), path);
    save_recent_files(recent_path_, recent_files_);
    refresh_recent_menu();
}

void Vantelle::refresh_recent_menu()
{
    if (!recent_menu)
        return;
    recent_menu->clear();
    if (recent_files_.empty()) {
        recent_menu->addAction("No recent files")->setEnabled(false);
        return;
    }
    for (const std::filesystem::path& path : recent_files_)
        recent_menu->addAction(qt_path(path.filename()), this, [this, path] { load_source(path); });
}

void Vantelle::_bind_shortcuts()
{
    // Key presses reach the window through the application-wide filter that also counts key
    // releases (see eventFilter); nothing to install beyond it.
}

std::function<void()> Vantelle::_shortcut_for(const QKeyEvent& key, const QWidget& receiver)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (work_.running()) {
        // While work runs, Escape stops it; a load leaves the preview's keys to the user too.
        if (modifiers != Qt::NoModifier)
            return {};
        if (key.key() == Qt::Key_Escape)
            return [this] { cancel_work(); };
        if (!loading_source_)
            return {};
        switch (key.key()) {
        case Qt::Key_Space: return [this] { toggle_preview(); };
        case Qt::Key_Left: return [this] { manual_previous_frame(); };
        case Qt::Key_Right: return [this] { manual_next_frame(); };
        default: return {};
        }
    }
    // A text box undoes its own typing; the crop's undo would take away a box along with it.
    const bool own_undo = qobject_cast<const QLineEdit*>(&receiver) ||
                          qobject_cast<const QAbstractSpinBox*>(&receiver);
    if (modifiers == Qt::ControlModifier) {
        if (key.key() == Qt::Key_O)
            return [this] { open_source(); };
        if (key.key() == Qt::Key_E)
            return [this] { export_assets(); };
        if (key.key() == Qt::Key_Z && !own_undo)
            return [this] { undo_crop(); };
        if (key.key() == Qt::Key_Y && !own_undo)
            return [this] { redo_crop(); };
        return {};
    }
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key.key() == Qt::Key_Z && !own_undo)
            return [this] { redo_crop(); };
        return {};
    }
    if (modifiers != Qt::NoModifier)
        return {};
    switch (key.key()) {
    case Qt::Key_Space: return [this] { toggle_preview(); };
    case Qt::Key_Left: return [this] { manual_previous_frame(); };
    case Qt::Key_Right: return [this] { manual_next_frame(); };
    case Qt::Key_Home: return [this] { use_current_as_start(); };
    case Qt::Key_End: return [this] { use_current_as_end(); };
    default: return {};
    }
}

void Vantelle::_try_enable_drag_drop()
{
    setAcceptDrops(true);
    // A file dropped anywhere on the window loads; the text boxes of the settings would take
    // its path as text instead.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setAcceptDrops(false);
}

void Vantelle::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && !work_.running())
        event->acceptProposedAction();
}

void Vantelle::dragMoveEvent(QDragMoveEvent* event)
{
    // Every move over the window is answered, or the window system may not deliver the drop.
    if (event->mimeData()->hasUrls() && !work_.running())
        event->acceptProposedAction();
}

void Vantelle::dropEvent(QDropEvent* event)
{
    if (work_.running())
        return;
    event->acceptProposedAction();
    // The window holds one source: several image files are the frames of one sequence; several
    // of anything else are refused as such, not taken for one path.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() > 1) {
        std::vector<std::filesystem::path> images;
        for (const QUrl& url : urls)
            if (const std::filesystem::path path = path_from_qt(url.toLocalFile());
                is_image_path(path))
                images.push_back(path);
        if (images.size() != static_cast<std::size_t>(urls.size())) {
            show_message(MessageKind::Warning, "Drop one file at a time.");
            return;
        }
        load_sources(images);
        return;
    }
    // Written as a drop facility hands files over: one text, a path with spaces in braces.
    QStringList names;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        names << (path.contains(' ') ? "{" + path + "}" : path);
    }
    _on_drop(names.join(' '));
}

void Vantelle::_on_drop(const QString& text)
{
    QString path = text.trimmed();
    while (path.startsWith('{') || path.startsWith('}'))
        path.remove(0, 1);
    while (path.endsWith('{') || path.endsWith('}'))
        path.chop(1);
    if (!path.isEmpty())
        load_source(path_from_qt(path));
}

} // namespace vantelle
