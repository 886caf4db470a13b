// Starting an engine program with three pipes, and following it to its end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "blocking_io.h"
#include "client.h"
#include "gtp_error.h"
#include "unique_fd.h"

namespace quovel {

// A started process, reaped by this value alone; a status once obtained is kept.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}

    pid_t pid() const { return pid_; }
    // The wait status, once the process has been reaped.
    const std::optional<int>& status() const { return status_; }

    enum class Exit { Ended, Running, Unknown };
    // Asks without blocking; `error` gets the system error of a failed query.
    Exit poll(int& error);
    // True once the process has ended, or its status cannot be had, before `until`.
    // Interruptions and due signal checks are reported to `blocking`, which may break
    // the wait off.
    bool wait_until(GtpClock::time_point until, Blocking& blocking);
    // Sends signal `number` to a process that has not been reaped.
    void signal(int number);
    // Waits for the end, however long it takes.
    void reap();

private:
    pid_t pid_;
    std::optional<int> status_;
};

struct SpawnedProcess {
    ChildProcess child;
    UniqueFd stdin_write;
    UniqueFd stdout_read;
    UniqueFd stderr_read;
};

// Starts `program` with `args` (argv[0] is the program text) without a shell. Every
// pipe end is close-on-exec in this process, and this process's ends of standard input
// and output are non-blocking (the client waits in poll). The child gets blocking
// pipes, SIGPIPE at its default action and its three pipes as descriptors 0 to 2,
// with no other descriptor open.
GtpResult<SpawnedProcess> spawn_process(const std::string& program, const std::vector<std::string>& args);

// "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
std::string exit_status_text(int wait_status);

}  // namespace quovel
