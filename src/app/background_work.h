#pragma once

#include "base/task_token.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vantelle {

// Runs one long job (a load, an export, a batch) at a time on a thread of its own, so that the
// window keeps painting and answering while it works. The job gets the task token; what it has
// to show, each step and its end, comes back to the window's thread in the order it happened,
// through queued calls. The job itself never touches a widget.
class BackgroundWork : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(const TaskToken& task)>;
    // Runs on the worker at each step of the job, where it may read what the job is building
    // (the frames decoded so far), and returns what the window's thread does about the step.
    using StepRelay = std::function<std::function<void()>(const TaskStep& step)>;
    // Runs on the window's thread once the job has returned (null) or thrown (its exception).
    using EndHandler = std::function<void(std::exception_ptr failure)>;

    BackgroundWork() = default;
    // Stops a job still running and waits for its thread, without telling anyone.
    ~BackgroundWork() override;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // From start until the end handler has run: the window counts as busy until it has taken
    // the job's result in, not merely until the thread is done.
    bool running() const { return running_; }

    // Starts `job` on a new thread; does nothing while another job runs.
    void start(Job job, StepRelay relay, EndHandler on_end);
    // Asks the job to stop at its next step; it ends through its end handler as usual.
    void cancel();
    bool cancel_requested() const { return token_ && token_->stop_requested(); }
    // Asks the job to stop, waits for its thread to end and runs the end handler now. Steps not
    // shown yet are dropped: the window is about to go.
    void cancel_and_wait();
    // Called by the job: runs `action` on the window's thread after the steps told before it,
    // unless the job has ended by then.
    void post(std::function<void()> action);

    // For tests that must catch a job part way: the worker stops at the step of `kind` that
    // reaches `done` (after the window has been told of it) until the job is cancelled or
    // release_hold() is called. Holds every later job too, until cleared with no value.
    void hold_at(std::optional<std::pair<TaskStepKind, int>> step);
    void release_hold();

private:
    void _finish(std::uint64_t job);
    void _wait_while_held(const TaskStep& step);

    std::thread thread_;
    std::unique_ptr<TaskToken> token_;
    EndHandler on_end_;
    bool running_ = false;
    // Numbers the jobs, so that what an earlier job queued is never shown during a later one.
    // Written only while no worker runs.
    std::uint64_t job_ = 0;
    // What the job threw, written by the worker before it ends and read after it is joined.
    std::exception_ptr failure_;

    std::mutex hold_mutex_;
    std::condition_variable hold_changed_;
    std::optional<std::pair<TaskStepKind, int>> hold_;
    bool hold_released_ = false;
};

} // namespace vantelle
