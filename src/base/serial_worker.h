#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vantelle {

// Runs tasks one at a time, in the order given, on one thread of its own that lives as long as
// the worker, so that a producer goes on with its next item while the last one is handled, and
// what a task keeps per thread stays warm from one task to the next. The thread counts as busy
// with parallel work: loops inside a task run in place (see parallel_for).
class SerialWorker {
public:
    SerialWorker() = default;
    // Lets the running task end, then stops the thread; a failure nobody asked for is dropped.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Waits for the task before, then hands over `task`. Runs it here when no thread can be had.
    // Rethrows the exception of a task before, which then stops the worker from taking more.
    void post(std::function<void()> task);

    // Waits until every task given has run; rethrows the exception of one that failed.
    void finish();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> task_; // empty when the thread is idle
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vantelle
