#include "app/command_lock.h"
#include "app/loading_display.h"
#include "app/main_window.h"
#include "app/qt_helpers.h"
#include "base/constants.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

namespace vantelle {

void Vantelle::_start_work(const QString& what, const QString& first_text, BackgroundWork::Job job,
                           BackgroundWork::StepRelay relay, BackgroundWork::EndHandler on_end,
                           std::vector<QWidget*> also_open)
{
    work_name_ = what;
    // Taken before the lock moves the focus, which can scroll the panel itself.
    const int panel_at = settings_scroll_->verticalScrollBar()->value();
    also_open.push_back(cancel_button);
    work_lock_ = std::make_unique<CommandLock>(*this, also_open);
    cancel_button->show();
    _set_work_text(first_text);
    // The bar, its button and the status line sit at the foot of the settings, often below the
    // fold. The line has only just appeared: the panel is laid out anew before it is scrolled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settings_scroll_->ensureWidgetVisible(work_label, 0, 8);
    panel_scroll_before_work_ = panel_at;
    panel_scrolled_by_user_ = false;
    work_.start(std::move(job), std::move(relay),
                [this, on_end = std::move(on_end)](std::exception_ptr failure) {
                    // The commands come back first: the end may start work of its own.
                    work_lock_.reset();
                    cancel_button->hide();
                    if (closing_)
                        return;
                    _restore_panel_scroll();
                    on_end(failure);
                    emit work_finished();
                });
}

void Vantelle::_restore_panel_scroll()
{
    // Back to where the user had the settings (after a load, "Export settings" and the frame
    // range show again), unless the user has scrolled them meanwhile.
    if (panel_scroll_before_work_ && !panel_scrolled_by_user_)
        settings_scroll_->verticalScrollBar()->setValue(*panel_scroll_before_work_);
    panel_scroll_before_work_.reset();
}

void Vantelle::cancel_work()
{
    if (!work_.running() || work_.cancel_requested())
        return;
    work_.cancel();
    _set_work_text(work_text_);
}

void Vantelle::_set_work_text(const QString& text)
{
    work_text_ = text;
    // Steps already on their way still arrive after a cancel; the line keeps saying it stops.
    const bool stopping = work_.running() && work_.cancel_requested() && !text.isEmpty();
    work_label->setText(stopping ? text + "   (stopping)" : text);
    work_label->setVisible(!text.isEmpty());
}

bool Vantelle::ask_to_stop_work(const QString& text)
{
    return QMessageBox::question(this, qt_text(APP_TITLE), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void Vantelle::closeEvent(QCloseEvent* event)
{
    if (work_.running()) {
        if (!ask_to_stop_work(work_name_ + " is still running. Stop it and close " +
                              qt_text(APP_TITLE) + "?")) {
            event->ignore();
            return;
        }
        // The work may have ended while the question was up; if not, it stops at its next
        // step (a batch after the file at hand) and the window waits for it, so nothing it
        // writes is left behind half done.
        closing_ = true;
        work_.cancel_and_wait();
    }
    QMainWindow::closeEvent(event);
}

} // namespace vantelle
