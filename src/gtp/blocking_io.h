// Reads and writes on the engine's pipes from the calling thread: the wait hooks run
// around every block, pending signals are checked while a wait blocks or keeps making
// progress, and a deadline bounds it. The pipes are non-blocking, so every wait is a
// poll() that wakes for the signal check.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "client.h"
#include "wait_hooks.h"

namespace quovel {

// Not a system error number: the deadline passed.
inline constexpr int DEADLINE_PASSED = -1;

// How often a wait runs the signal check when no interruption told it of a signal: one
// that landed just before the wait blocked, one that a read or write making progress
// swallowed, or one taken by another thread. Short enough for Ctrl-C to feel at once,
// long enough that an idle wait wakes only a few times a second.
inline constexpr std::chrono::milliseconds SIGNAL_CHECK_INTERVAL{150};

// The stretch in which the calling thread may block: the hooks let go on entry and
// take back on exit, and around every signal check.
class Blocking {
public:
    Blocking(const WaitHooks& hooks, std::optional<GtpClock::time_point> deadline);
    ~Blocking();
    Blocking(const Blocking&) = delete;
    Blocking& operator=(const Blocking&) = delete;

    std::optional<GtpClock::time_point> deadline() const { return deadline_; }

    // When a wait meant to last until `until` (forever when none) must wake for the
    // signal check.
    std::optional<GtpClock::time_point> wake_by(std::optional<GtpClock::time_point> until) const;

    // A signal interrupted a wait: the hooks check now, and may throw to break it off.
    void check_signals();
    // The same once SIGNAL_CHECK_INTERVAL has passed since the last check.
    void check_signals_if_due();

private:
    void release();
    void reacquire();

    WaitHooks hooks_;
    std::optional<GtpClock::time_point> deadline_;
    GtpClock::time_point next_check_;
    bool released_ = false;
};

// Bytes read (0 at the end of the stream), or -1 with `error` set: the system error
// or DEADLINE_PASSED. `fd` is non-blocking.
ssize_t read_some(int fd, char* buffer, std::size_t size, Blocking& blocking, int& error);

// Writes every byte: 0, the system error or DEADLINE_PASSED. `fd` is non-blocking.
// SIGPIPE is blocked in this thread meanwhile, so a write to an engine that has gone
// fails with EPIPE instead of ending the host, whatever the host does with the signal.
int write_all(int fd, std::string_view bytes, Blocking& blocking);

// Sleeps for `pause`; an interruption, or a check that falls due, is reported to
// `blocking`, which may break the sleep off.
void sleep_for(GtpClock::duration pause, Blocking& blocking);

// Waits up to `timeout` for `fd` to become readable: true once it is, false when the
// time is up.
bool wait_readable(int fd, GtpClock::duration timeout, Blocking& blocking);

}  // namespace quovel
