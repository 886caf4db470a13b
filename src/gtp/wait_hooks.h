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
    // Runs, between `reacquire` and the next `release`, after a signal interrupted a
    // read or a write of a command. It throws to break the command off (the client is
    // then out of step); when it returns, the wait goes on.
    void (*interrupted)(void* context) = nullptr;
};

// Hooks that do nothing: the wait blocks the thread and signals are only retried.
inline constexpr WaitHooks no_wait_hooks{};

}  // namespace quovel
