// Reads and writes on the engine's pipes from the calling thread: the wait hooks run
// around every block, a signal lets them break the wait off, and a deadline bounds it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string_view>

#include "client.h"
#include "wait_hooks.h"

namespace quovel {

// Not a system error number: the deadline passed.
inline constexpr int DEADLINE_PASSED = -1;

// The stretch in which the calling thread may block: the hooks let go on entry and
// take back on exit, and around every interruption.
class Blocking {
public:
    Blocking(const WaitHooks& hooks, std::optional<GtpClock::time_point> deadline);
    ~Blocking();
    Blocking(const Blocking&) = delete;
    Blocking& operator=(const Blocking&) = delete;

    std::optional<GtpClock::time_point> deadline() const { return deadline_; }

    // A signal interrupted a read or a write; the hooks may throw to break it off.
    void interrupted();

private:
    void release();
    void reacquire();

    WaitHooks hooks_;
    std::optional<GtpClock::time_point> deadline_;
    bool released_ = false;
};

// Bytes read (0 at the end of the stream), or -1 with `error` set: the system error
// or DEADLINE_PASSED.
ssize_t read_some(int fd, char* buffer, std::size_t size, Blocking& blocking, int& error);

// Writes every byte: 0, the system error or DEADLINE_PASSED. SIGPIPE is blocked in
// this thread meanwhile, so a write to an engine that has gone fails with EPIPE instead
// of ending the host, whatever the host does with the signal.
int write_all(int fd, std::string_view bytes, Blocking& blocking);

// Sleeps for `pause`; an interruption is reported to `blocking`, which may break the
// sleep off, and the sleep otherwise goes on.
void sleep_for(GtpClock::duration pause, Blocking& blocking);

// Waits up to `timeout` for `fd` to become readable: true once it is, false when the
// time is up. Interruptions are reported to `blocking`.
bool wait_readable(int fd, GtpClock::duration timeout, Blocking& blocking);

}  // namespace quovel
