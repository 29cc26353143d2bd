#include "platform/interrupt.h"

#include <csignal>

namespace vantelle {
namespace {

// A signal handler can reach nothing but file-scope state, and may only store to a lock-free
// atomic.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> g_interrupted{false};

using Handler = void (*)(int);
Handler g_previous = SIG_DFL;

extern "C" void note_interrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
#if defined(_WIN32)
    // Windows resets the handler before calling it; a second Ctrl-C must not end the process.
    std::signal(SIGINT, note_interrupt);
#endif
}

} // namespace

StopOnInterrupt::StopOnInterrupt()
{
    const Handler previous = std::signal(SIGINT, note_interrupt);
    g_previous = previous == SIG_ERR ? SIG_DFL : previous;
}

StopOnInterrupt::~StopOnInterrupt() { std::signal(SIGINT, g_previous); }

const std::atomic<bool>& interrupt_requested() { return g_interrupted; }

} // namespace vantelle
