// One running engine program: a child process whose standard streams are pipes to
// this process, the tail of its standard error, and the id of the next request.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gtp_error.h"
#include "wait_hooks.h"

namespace quovel {

inline constexpr std::size_t GTP_IO_BUFFER_SIZE = 8192;
inline constexpr std::size_t STDERR_READ_CHUNK = 4096;
inline constexpr std::size_t STDERR_CAPTURE_LIMIT = 16384;
// The longest answer line, and the longest answer, the client takes in.
inline constexpr std::size_t GTP_MAX_ANSWER_SIZE = std::size_t(16) << 20;

using GtpClock = std::chrono::steady_clock;
// How long a "quit" waits for its answer; the shutdown's other waits are as short.
inline constexpr std::chrono::milliseconds GTP_QUIT_ANSWER_TIMEOUT{1000};

class GtpClient {
public:
    // Starts `program` (looked up along PATH when it holds no '/') with `args`.
    static GtpResult<GtpClient> create(std::string program, std::vector<std::string> args);

    GtpClient(GtpClient&&) noexcept;
    GtpClient& operator=(GtpClient&&) noexcept;
    // Shuts the engine down unless shutdown() already did.
    ~GtpClient();

    // Sends one command and reads its whole answer: the success text, or the error.
    // Without a deadline the exchange waits as long as the engine takes; a wait cut
    // short by the deadline or broken off by the hooks leaves the client out of step,
    // and every later command fails at once. "quit" waits GTP_QUIT_ANSWER_TIMEOUT at most
    // unless given a deadline.
    GtpResult<std::string> send_command(std::string_view cmd, const std::vector<std::string>& args,
                                        const WaitHooks& hooks = no_wait_hooks,
                                        std::optional<GtpClock::time_point> deadline = std::nullopt);

    // Sends "komi" with the shortest text that reads back as the same float.
    GtpResult<void> komi(float komi, const WaitHooks& hooks = no_wait_hooks);

    // The error for an engine whose pipes show it gone, with its exit status when the
    // process has ended (or ends within a moment) and the tail of its standard error.
    GtpError process_report(std::string_view cmd, const std::vector<std::string>& args,
                            const WaitHooks& hooks = no_wait_hooks);

    // "quit", then the engine's standard input closed, then SIGTERM and at last SIGKILL,
    // each after a short wait; the process is always reaped and the standard-error
    // reader ended. Returns within a few seconds whatever the engine does. When the
    // hooks break a wait off, politeness ends there: the engine is ended as by
    // kill_now() and the hooks' exception goes on. Later calls do nothing. In a process
    // other than the one that started the engine, only abandons it (see below).
    void shutdown(const WaitHooks& hooks = no_wait_hooks);

    // SIGKILL, the process reaped, the pipes closed and the standard-error reader
    // stopped, with no patience; the hooks only let go of the caller's lock meanwhile.
    // In a forked child this process's copies of the descriptors are closed and nothing
    // else happens: no signal, no wait, no join, no write.
    void kill_now(const WaitHooks& hooks = no_wait_hooks);

    // The error for use from a process other than the one that started the engine (a
    // forked child), where nothing may be sent; none in the starting process.
    std::optional<GtpError> foreign_process_error() const;

    bool out_of_step() const;
    pid_t pid() const;

private:
    struct State;
    explicit GtpClient(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// One word of a command line made safe to paste into a POSIX shell.
std::string quote_command_part(std::string_view part);

}  // namespace quovel
