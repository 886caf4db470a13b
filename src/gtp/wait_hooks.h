// What the calling thread does around a wait for the engine. The client itself knows
// nothing of Python: the module passes hooks that let go of the interpreter lock while
// the thread blocks and that turn a pending signal into a Python exception.
#pragma once

namespace quovel {

struct WaitHooks {
    void* context = nullptr;
    // Runs before the thread blocks on the engine (a read, a write or a wait for its
    // exit) and, paired with it, `reacquire` runs after the thread wakes.
    void (*release)(void* context) = nullptr;
    void (*reacquire)(void* context) = nullptr;
    // Runs, between `reacquire` and the next `release`, wherever a signal may be
    // pending: after a signal interrupted a wait, and every SIGNAL_CHECK_INTERVAL or
    // so while a wait blocks or its reads and writes keep making progress. It throws
    // to break the wait off (a command's client is then out of step); when it
    // returns, the wait goes on.
    void (*check_signals)(void* context) = nullptr;
};

// Hooks that do nothing: the wait blocks the thread and signals are only retried.
inline constexpr WaitHooks no_wait_hooks{};

}  // namespace quovel
