#include "app/main_window.h"

#include "app/command_lock.h"
#include "app/loading_display.h"
#include "app/platform_niceties.h"
#include "app/qt_helpers.h"
#include "app/resource_path.h"
#include "app/rounded_button.h"
#include "app/run_scoped_qt_settings.h"
#include "app/theme.h"
#include "base/constants.h"
#include "studio/recent_files.h"
#include "studio/studio_operations.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

#include <system_error>

namespace vantelle {

namespace {

// Room kept above and below a control that the focus scrolls into view.
constexpr int FOCUS_MARGIN = 8;

QString resource_file(const std::string& name)
{
    const std::filesystem::path path = resource_path(name);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? qt_path(path) : QString();
}

} // namespace

Vantelle::Vantelle()
{
    // One worker: requests queue up in order, and each that is no longer the latest when its
    // turn comes is skipped.
    estimate_pool_.setMaxThreadCount(1);
    keep_qt_settings_for_this_run();
    setObjectName("Vantelle");
    setWindowTitle(qt_text(APP_TITLE) + " v" + qt_text(APP_VERSION));
    resize(1220, 820);
    preview_job = new QTimer(this);
    preview_job->setSingleShot(true);
    connect(preview_job, &QTimer::timeout, this, [this] { next_preview_frame(); });
    QTimer::singleShot(250, this, [this] { maximize_window(); });
    setMinimumSize(minimum_window_size(devicePixelRatioF()));
    setStyleSheet(QString("QMainWindow#Vantelle { background: %1; }").arg(WINDOW_BACKGROUND));
    hide();
    _apply_window_icon();
    _try_enable_windows_rounded_corners();
    _build_theme();
    recent_path_ = recent_files_path();
    recent_files_ = load_recent_files(recent_path_);
    if (!_show_startup_gate())
        return;
    _build_ui();
    _bind_shortcuts();
    _try_enable_drag_drop();
    // The maximize request normally fires while the gate waits; when the gate was quicker, ask
    // now, so the window never flashes at its normal size first.
    if (!(windowState() & Qt::WindowMaximized))
        maximize_window();
    show();
    started_ = true;
}

Vantelle::~Vantelle()
{
    // Work and estimates still running would post their results to a window that is gone.
    closing_ = true;
    work_.cancel_and_wait();
    estimate_pool_.waitForDone();
    // The application outlives the window and keeps signalling while the widgets below are torn
    // down (focus moves as they go): nothing may reach this half-destroyed window.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    qApp->removeEventFilter(this);
}

void Vantelle::_apply_window_icon()
{
    set_windows_app_identity();
    // Both icons are optional: without them the window keeps Qt's default icon.
    QIcon icon;
    if (const QString ico = resource_file("app_icon.ico"); !ico.isEmpty())
        icon.addFile(ico);
    if (const QString png = resource_file("app_icon.png"); !png.isEmpty()) {
        const QPixmap picture(png);
        if (!picture.isNull()) {
            icon.addPixmap(picture);
            _window_icon_image = QIcon(picture);
        }
    }
    if (!icon.isNull()) {
        setWindowIcon(icon);
        QApplication::setWindowIcon(icon);
    }
}

void Vantelle::_apply_icon_to_toplevel(QWidget* win)
{
    QIcon icon;
    if (const QString ico = resource_file("app_icon.ico"); !ico.isEmpty())
        icon.addFile(ico);
    if (_window_icon_image)
        for (const QSize& size : _window_icon_image->availableSizes())
            icon.addPixmap(_window_icon_image->pixmap(size));
    if (!icon.isNull())
        win->setWindowIcon(icon);
}

void Vantelle::_try_enable_windows_rounded_corners() { request_windows_round_corners(this); }

void Vantelle::_build_theme() { build_theme(*qApp); }

void Vantelle::maximize_window() { setWindowState(windowState() | Qt::WindowMaximized); }

QSize Vantelle::minimum_window_size(double device_pixel_ratio)
{
    const double ratio = device_pixel_ratio > 0 ? device_pixel_ratio : 1.0;
    return {static_cast<int>(std::lround(1060 / ratio)),
            static_cast<int>(std::lround(720 / ratio))};
}

void Vantelle::schedule_refresh()
{
    // One run per trigger, never merged: a burst of triggers recomputes as often.
    QTimer::singleShot(0, this, [this] { refresh_outputs(); });
}

void Vantelle::refresh_outputs()
{
    ++refresh_runs_;
    _offer_opaque_atlas();
    update_estimate();
    _request_in_world();
}

bool Vantelle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        // A wheel turned over a choice box or spin box the user has not clicked into would
        // change its setting unseen while scrolling past it; only the focused control takes it,
        // and the panel scrolls on under the others.
        auto* widget = static_cast<QWidget*>(watched);
        if ((qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget)) &&
            !widget->hasFocus())
            return _pass_wheel_to_panel(widget, event);
    }
    // Another screen can have another scale; the smallest size stays the same in its pixels.
    if (watched == this && event->type() == QEvent::ScreenChangeInternal)
        setMinimumSize(minimum_window_size(devicePixelRatioF()));
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // The focused control gets the key first; the shortcut acts once it has, and only once
        // however far the key travels up the parents.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        // A focused button of the program's own answers Space and Enter alone: Space would
        // otherwise press Play / Pause and toggle the preview a second time.
        const auto* button = qobject_cast<const RoundedButton*>(watched);
        if (key_presses_.first(key, static_cast<QWidget*>(watched)) &&
            !(button && button->takes_key(key)))
            if (std::function<void()> action = _shortcut_for(key, *static_cast<QWidget*>(watched)))
                QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
        // Each release counts once, at the first widget that gets it.
        if (key_releases_.first(static_cast<const QKeyEvent&>(*event),
                                static_cast<QWidget*>(watched)))
            schedule_refresh();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Vantelle::_pass_wheel_to_panel(QWidget* control, QEvent* wheel)
{
    for (QScrollArea* area : {card_scroll_, settings_scroll_})
        if (area && area->widget()->isAncestorOf(control))
            QCoreApplication::sendEvent(area->verticalScrollBar(), wheel);
    return true;
}

void Vantelle::_scroll_to_focus(QWidget* focused)
{
    // Only the controls inside a column: the column itself, a menu or a dialog move nothing.
    for (QScrollArea* area : {card_scroll_, settings_scroll_}) {
        if (!focused || !area || !area->widget()->isAncestorOf(focused))
            continue;
        // The whole control, where QScrollArea::ensureWidgetVisible would show only the text
        // cursor of a spin box and leave its frame cut at the fold.
        const QRect at(focused->mapTo(area->widget(), QPoint(0, 0)), focused->size());
        QScrollBar* bar = area->verticalScrollBar();
        const int view = area->viewport()->height();
        if (at.top() - FOCUS_MARGIN < bar->value())
            bar->setValue(at.top() - FOCUS_MARGIN);
        else if (at.bottom() + FOCUS_MARGIN >= bar->value() + view)
            bar->setValue(at.bottom() + 1 + FOCUS_MARGIN - view);
    }
}

void Vantelle::show_message(MessageKind kind, const QString& text)
{
    show_titled_message(kind, qt_text(APP_TITLE), text);
}

void Vantelle::show_titled_message(MessageKind kind, const QString& title, const QString& text)
{
    switch (kind) {
    case MessageKind::Information: QMessageBox::information(this, title, text); break;
    case MessageKind::Warning: QMessageBox::warning(this, title, text); break;
    case MessageKind::Critical: QMessageBox::critical(this, title, text); break;
    }
}

} // namespace vantelle
