#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace vantelle {

// What a step of a long operation counts.
enum class TaskStepKind {
    FramesDecoded,  // frames in the list now, of the expected count (0 when unknown)
    AtlasesWritten, // atlases saved, of the export's total; first told as 0 of the total
    FilesStarted,   // a batch begins file `done` + 1 of `total`
};

struct TaskStep {
    TaskStepKind kind;
    int done;
    int total;
};

// The end of an operation that was asked to stop. Not an Error: nothing failed, so no failure box
// or "Could not ..." line may show it; a command boundary catches it by name. It is still a
// std::exception so that a catch-all on the way cannot let it end the program.
class Cancelled : public std::exception {
public:
    Cancelled() = default;
    explicit Cancelled(std::vector<std::string> written) : written_(std::move(written)) {}
    const char* what() const noexcept override { return "Stopped before the end."; }
    // The files this operation wrote whole before it stopped, in order; empty for a load.
    const std::vector<std::string>& written() const noexcept { return written_; }

private:
    std::vector<std::string> written_;
};

// Handed to a long operation (load, export, batch): it tells the holder each step and answers
// "stop now?". Cancelling is safe from any thread and from a signal handler's flag, since both
// are atomics; the operation notices at its next step and throws Cancelled.
class TaskToken {
public:
    using StepListener = std::function<void(const TaskStep&)>;

    // `also_stop`, when given, stops the task as cancel() does once it is set (a signal handler's
    // flag); it must outlive the token.
    explicit TaskToken(StepListener on_step = {}, const std::atomic<bool>* also_stop = nullptr);
    TaskToken(const TaskToken&) = delete;
    TaskToken& operator=(const TaskToken&) = delete;

    // A token nobody can cancel and nobody listens to: the default of every operation.
    static const TaskToken& unattended();

    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool stop_requested() const noexcept
    {
        return cancelled_.load(std::memory_order_relaxed) ||
               (also_stop_ && also_stop_->load(std::memory_order_relaxed));
    }
    // Throws Cancelled when the task has been asked to stop.
    void stop_if_requested() const;
    // Tells the listener of a step; never stops.
    void report(TaskStepKind kind, int done, int total) const
    {
        if (on_step_)
            on_step_({kind, done, total});
    }
    // report, then stop_if_requested: a step is the place where a task may end.
    void step(TaskStepKind kind, int done, int total) const
    {
        report(kind, done, total);
        stop_if_requested();
    }
    const StepListener& listener() const noexcept { return on_step_; }

private:
    StepListener on_step_;
    const std::atomic<bool>* also_stop_;
    std::atomic<bool> cancelled_{false};
};

} // namespace vantelle
