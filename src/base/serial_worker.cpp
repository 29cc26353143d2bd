/*
 * Runs posted tasks one by one on a thread that starts on the first post(). post() queues into
 * waiting_, bounded by most_waiting_, and work() takes them in order, setting running_ while one
 * runs. A task's exception goes into failure_ and empties the queue; the next post() or finish()
 * rethrows it once. One mutex and one condition variable serve every wait: a producer waiting for
 * room, finish() waiting for idle, and the worker waiting for work or a stop.
 */
#include "base/serial_worker.h"

#include "base/parallel_for.h"

#include <system_error>
#include <utility>

namespace vantelle {

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the lock so the worker's wait cannot miss it; queued tasks are
        // then dropped, while a running task ends first.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SerialWorker::post(std::function<void()> task)
{
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            finish();
            // With no thread, the task runs on the caller and its exception reaches the caller
            // directly.
            task();
            return;
        }
    }
    {
        std::unique_lock lock(mutex_);
        // With most_waiting_ 1, a second post blocks until the worker takes the first; a stored
        // failure also wakes it, so it throws instead of waiting.
        changed_.wait(lock, [&] { return waiting_.size() < most_waiting_ || failure_; });
        rethrow_failure();
        waiting_.push_back(std::move(task));
    }
    changed_.notify_all();
}

void SerialWorker::finish()
{
    std::unique_lock lock(mutex_);
    // running_ counts the task already taken off the queue, so an empty queue alone is not enough.
    changed_.wait(lock, [&] { return (waiting_.empty() && !running_) || failure_; });
    rethrow_failure();
}

// Called with the lock held.
void SerialWorker::rethrow_failure()
{
    // exchange clears failure_, so each failure is thrown once.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SerialWorker::work()
{
    const parallel_for_detail::WorkingScope working;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
        if (stopping_)
            return;
        std::function<void()> task = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        // The lock is released while the task runs, so post() can queue the next one meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            task();
        } catch (...) {
            failure = std::current_exception();
        }
        task = nullptr; // what it holds goes before the producer hears it is done
        lock.lock();
        running_ = false;
        if (failure) {
            failure_ = failure;
            // Tasks queued behind a failed one are dropped.
            waiting_.clear();
        }
        changed_.notify_all();
    }
}

} // namespace vantelle
