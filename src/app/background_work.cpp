#include "app/background_work.h"

#include <QMetaObject>

#include <utility>

namespace vantelle {

BackgroundWork::~BackgroundWork()
{
    // Whatever the job still queued dies with this object; only its thread needs an end.
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundWork::start(Job job, StepRelay relay, EndHandler on_end)
{
    if (running_)
        return;
    // The previous job has handed its end over, so its thread is finishing or finished.
    if (thread_.joinable())
        thread_.join();
    const std::uint64_t id = ++job_;
    failure_ = nullptr;
    on_end_ = std::move(on_end);
    token_ = std::make_unique<TaskToken>([this, relay = std::move(relay)](const TaskStep& step) {
        if (relay)
            if (std::function<void()> shown = relay(step))
                post(std::move(shown));
        _wait_while_held(step);
    });
    running_ = true;
    thread_ = std::thread([this, id, job = std::move(job)] {
        try {
            job(*token_);
        } catch (...) {
            failure_ = std::current_exception();
        }
        // Queued behind every step the job told, so the window sees them all before the end.
        QMetaObject::invokeMethod(
            this, [this, id] { _finish(id); }, Qt::QueuedConnection);
    });
}

void BackgroundWork::cancel()
{
    if (token_)
        token_->cancel();
    // A worker held for a test checks the token under this lock: taking it once makes sure the
    // worker either saw the cancel or is already waiting for this notice.
    {
        const std::lock_guard lock(hold_mutex_);
    }
    hold_changed_.notify_all();
}

void BackgroundWork::cancel_and_wait()
{
    if (!running_)
        return;
    cancel();
    if (thread_.joinable())
        thread_.join();
    _finish(job_);
}

void BackgroundWork::post(std::function<void()> action)
{
    // Read on the worker: job_ changes only while no worker runs.
    const std::uint64_t id = job_;
    QMetaObject::invokeMethod(
        this,
        [this, id, action = std::move(action)] {
            if (running_ && id == job_)
                action();
        },
        Qt::QueuedConnection);
}

void BackgroundWork::_finish(std::uint64_t job)
{
    if (!running_ || job != job_)
        return;
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    // The token holds the relay and what it captured (a whole studio, for a load).
    token_.reset();
    const EndHandler on_end = std::exchange(on_end_, nullptr);
    const std::exception_ptr failure = std::exchange(failure_, nullptr);
    if (on_end)
        on_end(failure);
}

void BackgroundWork::hold_at(std::optional<std::pair<TaskStepKind, int>> step)
{
    {
        const std::lock_guard lock(hold_mutex_);
        hold_ = step;
        hold_released_ = false;
    }
    hold_changed_.notify_all();
}

void BackgroundWork::release_hold()
{
    {
        const std::lock_guard lock(hold_mutex_);
        hold_released_ = true;
    }
    hold_changed_.notify_all();
}

void BackgroundWork::_wait_while_held(const TaskStep& step)
{
    std::unique_lock lock(hold_mutex_);
    if (!hold_ || hold_->first != step.kind || hold_->second != step.done)
        return;
    hold_changed_.wait(lock, [this] { return hold_released_ || token_->stop_requested(); });
}

} // namespace vantelle
