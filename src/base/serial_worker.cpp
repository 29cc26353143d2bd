#include "base/serial_worker.h"

#include "base/parallel_for.h"

#include <system_error>
#include <utility>

namespace vantelle {

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SerialWorker::post(std::function<void()> task)
{
    finish();
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            task();
            return;
        }
    }
    {
        std::lock_guard lock(mutex_);
        task_ = std::move(task);
    }
    changed_.notify_all();
}

void SerialWorker::finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !task_; });
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void SerialWorker::work()
{
    const parallel_for_detail::WorkingScope working;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return task_ || stopping_; });
        if (!task_)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            task_();
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        task_ = nullptr;
        failure_ = failure;
        changed_.notify_all();
    }
}

} // namespace vantelle
