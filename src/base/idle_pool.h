#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace vantelle {

// Objects that work keeps from one task to the next (a converter set up, buffers grown),
// shared by the tasks of one owner that may run on several threads at once: each task borrows
// an object no other task holds, made when none is idle, and gives it back when done. As many
// objects exist as tasks ever ran at once. Unlike a thread's own cache, the objects are
// ordinary memory that dies with the pool's owner. A thread is lent the object it gave back
// last when that one is idle, so the object's memory stays warm in its core's cache.
template <class T> class IdlePool {
public:
    // A borrowed object, given back when the lease goes. The pool must outlive it.
    class Lease {
    public:
        Lease(IdlePool& pool, std::unique_ptr<T> object) : pool_(pool), object_(std::move(object))
        {
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.give_back(std::move(object_)); }
        T& operator*() const { return *object_; }
        T* operator->() const { return object_.get(); }

    private:
        IdlePool& pool_;
        std::unique_ptr<T> object_;
    };

    // An idle object, or make() (a std::unique_ptr<T>) when every object is lent. Throws what
    // make() throws.
    template <class Make> Lease borrow(Make&& make)
    {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                const std::thread::id me = std::this_thread::get_id();
                auto pick = std::find_if(idle_.begin(), idle_.end(),
                                         [&](const Idle& idle) { return idle.last_user == me; });
                if (pick == idle_.end())
                    pick = idle_.end() - 1;
                std::unique_ptr<T> object = std::move(pick->object);
                idle_.erase(pick);
                return Lease(*this, std::move(object));
            }
        }
        // Made outside the lock, which other tasks need meanwhile.
        std::unique_ptr<T> made = std::forward<Make>(make)();
        {
            const std::lock_guard lock(mutex_);
            ++made_;
        }
        return Lease(*this, std::move(made));
    }

    Lease borrow()
    {
        return borrow([] { return std::make_unique<T>(); });
    }

    // Objects made so far: the most tasks that held one at once.
    std::size_t made() const
    {
        const std::lock_guard lock(mutex_);
        return made_;
    }

private:
    void give_back(std::unique_ptr<T> object) noexcept
    {
        const std::lock_guard lock(mutex_);
        try {
            idle_.push_back(Idle{std::move(object), std::this_thread::get_id()});
        } catch (const std::bad_alloc&) {
            --made_; // no room to list it: it goes, and a later borrow makes another
        }
    }

    struct Idle {
        std::unique_ptr<T> object;
        std::thread::id last_user;
    };

    mutable std::mutex mutex_;
    std::vector<Idle> idle_;
    std::size_t made_ = 0;
};

} // namespace vantelle
