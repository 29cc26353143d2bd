#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vantelle {

// Runs tasks one at a time, in the order given, on one thread of its own that lives as long as
// the worker, so that a producer goes on with its next items while earlier ones are handled, and
// what a task keeps per thread stays warm from one task to the next. The thread counts as busy
// with parallel work: loops inside a task run in place (see parallel_for).
class SerialWorker {
public:
    // At most `most_waiting` tasks wait behind the running one; a producer that gets further
    // ahead waits in post().
    explicit SerialWorker(std::size_t most_waiting = 1) : most_waiting_(most_waiting) {}
    // Lets the running task end, then stops the thread; tasks still waiting are dropped, and a
    // failure nobody asked for with them.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Waits for room, then queues `task`. Runs it here when no thread can be had. Rethrows the
    // exception of a task before; the tasks queued after that one are dropped.
    void post(std::function<void()> task);

    // Waits until every task given has run; rethrows the exception of one that failed.
    void finish();

private:
    void work();
    void rethrow_failure();

    const std::size_t most_waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> waiting_;
    bool running_ = false;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vantelle
