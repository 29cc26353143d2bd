#pragma once

#include <atomic>

namespace vantelle {

// While an object lives, an interrupt (Ctrl-C, SIGINT) no longer ends the process: it only sets
// interrupt_requested(), which a TaskToken reads, so that the work at hand stops at its next
// step, tidies up and ends on its own. The previous handling comes back when the object dies.
class StopOnInterrupt {
public:
    StopOnInterrupt();
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
};

// Set by an interrupt while a StopOnInterrupt lives; never cleared.
const std::atomic<bool>& interrupt_requested();

} // namespace vantelle
