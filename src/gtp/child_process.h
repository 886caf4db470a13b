// Starting an engine program with three pipes, and reading its exit status.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "gtp_error.h"
#include "unique_fd.h"

namespace quovel {

struct SpawnedProcess {
    pid_t pid;
    UniqueFd stdin_write;
    UniqueFd stdout_read;
    UniqueFd stderr_read;
};

// Starts `program` with `args` (argv[0] is the program text) without a shell. Every
// pipe end is close-on-exec in this process; the child gets SIGPIPE at its default action.
GtpResult<SpawnedProcess> spawn_process(const std::string& program, const std::vector<std::string>& args);

// "exit status: 3", "signal: 9 (SIGKILL)", "signal: 11 (SIGSEGV) (core dumped)".
std::string exit_status_text(int wait_status);

}  // namespace quovel
