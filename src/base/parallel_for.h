#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vantelle {

// Runs body(i) for every i in [0, count) on up to hardware_concurrency threads. Each index is
// handled at most once. When calls throw, the exception of the lowest failing index is rethrown
// after all threads have finished, as a sequential loop would have thrown it; indices are
// handed out in order, so every lower index has run by then. Use it only where the calls are
// independent of each other.
//
// A call made from inside another one's body runs sequentially: the outer loop already keeps
// every core busy, and more threads would only contend with it.
namespace parallel_for_detail {
inline thread_local bool inside_parallel_work = false;

// Marks the calling thread as working for a parallel loop for as long as it lives.
class WorkingScope {
public:
    WorkingScope() : was_(inside_parallel_work) { inside_parallel_work = true; }
    ~WorkingScope() { inside_parallel_work = was_; }
    WorkingScope(const WorkingScope&) = delete;
    WorkingScope& operator=(const WorkingScope&) = delete;

private:
    bool was_;
};
} // namespace parallel_for_detail

template <class Body> void parallel_for(std::size_t count, Body&& body)
{
    const std::size_t workers =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (workers <= 1 || parallel_for_detail::inside_parallel_work) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::size_t failed_index = count;
    std::mutex failure_mutex;
    auto work = [&] {
        const parallel_for_detail::WorkingScope working;
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                std::lock_guard lock(failure_mutex);
                if (i < failed_index) {
                    failed_index = i;
                    failure = std::current_exception();
                }
                next = count;
            }
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers - 1);
    for (std::size_t t = 1; t < workers; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vantelle
