/*
 * Runs one engine process over pipes and keeps the state that its exchanges need. GtpClient owns a
 * State holding the two pipe ends, a read buffer, the standard-error capture, the next request id
 * and two flags. send_command checks the flags and hands a request to State::exchange, which
 * writes one line and then reads lines until a blank line ends the answer. out_of_step is set
 * before each exchange and cleared only when the whole answer has been read or the engine is known
 * to be gone. shutdown and kill_now run at most once each way through the shut_down flag, and in a
 * forked copy they only drop descriptors.
 */
#include "client.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "blocking_io.h"
#include "check.h"
#include "child_process.h"
#include "protocol.h"
#include "stderr_capture.h"
#include "unique_fd.h"
#include "utf8.h"

namespace quovel {
namespace {

using std::chrono::milliseconds;

// How long a report waits for the exit status of an engine whose pipes closed: it
// closes them a moment before it can be reaped.
constexpr milliseconds STATUS_PATIENCE{1000};
// How long the shutdown waits for the end of the engine after closing its input, and
// again after SIGTERM.
constexpr milliseconds EXIT_PATIENCE{1000};
// How long a report or the shutdown waits for the end of the standard-error stream
// before the reader is stopped (a descendant of the engine may hold the stream open).
constexpr milliseconds STDERR_PATIENCE{500};

// Line also covers a last line that has no line feed before the output ends.
enum class LineRead { Line, EndOfOutput, Failed, TooLong };

}  // namespace

struct GtpClient::State {
    std::string program;
    std::vector<std::string> args;
    ChildProcess child;
    UniqueFd input;   // the engine's standard input
    UniqueFd output;  // the engine's standard output
    // Bytes from buffer_start to buffer_end have been read from the engine but not yet consumed.
    // read_line refills the buffer only when that range is empty, so bytes after a line feed carry
    // over to the next call.
    std::vector<char> buffer = std::vector<char>(GTP_IO_BUFFER_SIZE);
    std::size_t buffer_start = 0;
    std::size_t buffer_end = 0;
    std::optional<StderrCapture> stderr;
    // Taken by every exchange, including those that fail before an answer arrives.
    uint32_t next_id = 1;
    // True while an answer may still have unread bytes in the pipe; send_command refuses every
    // command while it is set.
    bool out_of_step = false;
    // Makes shutdown and kill_now run once; the destructor relies on it to skip the polite path
    // after either has run.
    bool shut_down = false;
    // A forked child holds a copy of this state: only the process that started the
    // engine may talk to it, wait for it or stop its reader.
    pid_t owner = getpid();

    State(std::string program, std::vector<std::string> args, ChildProcess child, UniqueFd input, UniqueFd output)
        : program(std::move(program)), args(std::move(args)), child(child), input(std::move(input)),
          output(std::move(output)) {}
    // A client dropped without an explicit shutdown still sends quit, waits, signals and reaps,
    // with no hooks to break the waits off.
    ~State() { shutdown(no_wait_hooks); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    using Exit = ChildProcess::Exit;

    // Polls first; if the engine still runs, it waits up to STATUS_PATIENCE, cut to the caller's
    // deadline, and polls again. The status stays empty when the engine is still running. The
    // standard-error reader is joined only after the process ended, so its text holds the tail.
    GtpError report(std::string_view cmd, const std::vector<std::string>& args_sent, Blocking& blocking) {
        std::optional<std::string> status;
        int error = 0;
        Exit exit = child.poll(error);
        if (exit == Exit::Running) {
            auto until = GtpClock::now() + STATUS_PATIENCE;
            if (blocking.deadline()) until = std::min(until, *blocking.deadline());
            // The result is not used; the second poll decides what is reported.
            child.wait_until(until, blocking);
            exit = child.poll(error);
        }
        if (exit == Exit::Ended) {
            if (stderr) stderr->join(STDERR_PATIENCE, blocking);
            status = exit_status_text(*child.status());
        } else if (exit == Exit::Unknown) {
            status = "failed to read process status: " + to_string(IoError::from_errno(error));
        }
        std::string command = quote_command_part(program);
        for (const std::string& arg : args) command += ' ' + quote_command_part(arg);
        return GtpError{GtpError::ProcessExited{std::move(command), joined_command(cmd, args_sent), std::move(status),
                                                stderr ? stderr->text() : std::string()}};
    }

    GtpError io_error_with_context(int error, std::string_view cmd, const std::vector<std::string>& args_sent,
                                   Blocking& blocking) {
        // A broken pipe or a reset means the engine's end is gone, so the report with exit status
        // and standard error replaces the bare I/O error.
        if (error == EPIPE || error == ECONNRESET) return report(cmd, args_sent, blocking);
        if (error == DEADLINE_PASSED) return GtpError{GtpError::Protocol{"timed out waiting for the engine"}};
        return GtpError{GtpError::Io{IoError::from_errno(error)}};
    }

    // One line with its line feed, or the rest of the output before its end.
    LineRead read_line(std::string& line, int& error, Blocking& blocking) {
        // Returns the line with its line feed. EndOfOutput comes only when nothing was read since
        // this call began; a partial last line is returned as Line.
        line.clear();
        for (;;) {
            if (buffer_start == buffer_end) {
                const ssize_t count = read_some(output.get(), buffer.data(), buffer.size(), blocking, error);
                if (count < 0) return LineRead::Failed;
                if (count == 0) return line.empty() ? LineRead::EndOfOutput : LineRead::Line;
                buffer_start = 0;
                buffer_end = std::size_t(count);
            }
            const char* start = buffer.data() + buffer_start;
            const std::size_t available = buffer_end - buffer_start;
            const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
            const std::size_t take = feed != nullptr ? std::size_t(feed - start) + 1 : available;
            // The feed byte is not counted. For example, with an empty line and a chunk of
            // GTP_MAX_ANSWER_SIZE bytes plus a feed, take is one more than the limit and the sum
            // equals the limit, so the line passes.
            if (line.size() + take - (feed != nullptr ? 1 : 0) > GTP_MAX_ANSWER_SIZE) return LineRead::TooLong;
            line.append(start, take);
            buffer_start += take;
            if (feed != nullptr) return LineRead::Line;
        }
    }

    GtpResult<std::string> exchange(std::string_view cmd, const std::vector<std::string>& args_sent,
                                    Blocking& blocking) {
        // The id is spent before the write, so a failed exchange still moves the next id on.
        const uint32_t id = next_id++;
        const std::string request = request_line(id, cmd, args_sent);
        // Whatever breaks the exchange off below leaves the answer's rest unread.
        out_of_step = true;
        if (const int error = write_all(input.get(), request, blocking)) {
            GtpError failure = io_error_with_context(error, cmd, args_sent, blocking);
            // When the engine has exited, nothing is left to get out of step with, so the flag is
            // cleared and the report explains the end.
            out_of_step = !failure.is<GtpError::ProcessExited>();
            return failure;
        }
        std::string answer, line;
        for (;;) {
            int error = 0;
            switch (read_line(line, error, blocking)) {
                case LineRead::Failed: {
                    GtpError failure = io_error_with_context(error, cmd, args_sent, blocking);
                    out_of_step = !failure.is<GtpError::ProcessExited>();
                    return failure;
                }
                // The rest of the line stays unread in the pipe, so out_of_step is left set.
                case LineRead::TooLong:
                    return GtpError{GtpError::Protocol{"answer line longer than " +
                                                       std::to_string(GTP_MAX_ANSWER_SIZE) + " bytes"}};
                // With no output left to read, nothing can be out of step; the engine's end is
                // reported.
                case LineRead::EndOfOutput:
                    out_of_step = false;
                    return report(cmd, args_sent, blocking);
                case LineRead::Line:
                    break;
            }
            // Like an overlong line, this leaves out_of_step set, because the rest of the answer
            // is unread.
            if (!utf8::is_valid(line)) {
                return GtpError{GtpError::Io{IoError::with_message("stream did not contain valid UTF-8")}};
            }
            // A line that trims to nothing is blank: blank lines before the answer are skipped,
            // and the first blank line after it ends the answer.
            const std::string_view content = utf8::trim_end(line);
            if (content.empty()) {
                if (answer.empty()) continue;
                break;
            }
            // The '\n' that joins lines counts too. For example, a 10-byte answer plus a 5-byte
            // line makes 16 bytes.
            if (answer.size() + (answer.empty() ? 0 : 1) + content.size() > GTP_MAX_ANSWER_SIZE) {
                return GtpError{
                    GtpError::Protocol{"answer longer than " + std::to_string(GTP_MAX_ANSWER_SIZE) + " bytes"}};
            }
            if (!answer.empty()) answer += '\n';
            answer += content;
        }
        // The answer was read up to its blank line, so any failure from here on leaves the stream
        // in step.
        GtpResult<ParsedAnswer> parsed = parse_answer(answer);
        if (!parsed) {
            out_of_step = false;  // the whole answer was read
            return std::move(parsed).error();
        }
        // An answer with no id is accepted; one with another id leaves out_of_step set.
        if (parsed.value().id && *parsed.value().id != id) {
            return GtpError{GtpError::Protocol{"answer id " + std::to_string(*parsed.value().id) +
                                               " does not match request id " + std::to_string(id)}};
        }
        out_of_step = false;
        // An answer that parse_answer marks as unsuccessful becomes an Engine error that carries
        // its text.
        if (!parsed.value().success) return GtpError{GtpError::Engine{std::move(parsed.value().text)}};
        return std::move(parsed.value().text);
    }

    // A forked child gets a new pid but inherits owner, so the two differ there.
    bool in_owner_process() const { return getpid() == owner; }

    // Sends quit only when in step and the engine runs, so a stale answer is never taken as
    // quit's. Closing the input gives the engine end of file before SIGTERM, then SIGKILL with a
    // reap. Output is closed after the reap and stderr is joined last. An exception from the hooks
    // ends the engine through kill_now and goes on.
    void shutdown(const WaitHooks& hooks) {
        if (shut_down) return;
        shut_down = true;
        if (!in_owner_process()) return abandon();
        try {
            Blocking blocking(hooks, GtpClock::now() + GTP_QUIT_ANSWER_TIMEOUT);
            int error = 0;
            if (!out_of_step && child.poll(error) == Exit::Running) {
                // The answer or error is dropped; the closing steps follow either way.
                GtpResult<std::string> ignored = exchange("quit", {}, blocking);
            }
            input.reset();
            if (!child.wait_until(GtpClock::now() + EXIT_PATIENCE, blocking)) {
                child.signal(SIGTERM);
                if (!child.wait_until(GtpClock::now() + EXIT_PATIENCE, blocking)) {
                    child.signal(SIGKILL);
                    child.reap();
                }
            }
            output.reset();
            if (stderr) stderr->join(STDERR_PATIENCE, blocking);
        } catch (...) {
            kill_now(hooks);
            throw;
        }
    }

    // Sets shut_down so that the destructor does not start the polite path afterwards.
    // check_signals is cleared so that the reap and the join cannot be broken off; the other hooks
    // are kept. The join gets zero patience.
    void kill_now(const WaitHooks& hooks) {
        shut_down = true;
        if (!in_owner_process()) return abandon();
        WaitHooks quiet = hooks;
        quiet.check_signals = nullptr;  // nothing is left to break off
        Blocking blocking(quiet, std::nullopt);
        child.signal(SIGKILL);
        child.reap();
        input.reset();
        output.reset();
        if (stderr) stderr->join(std::chrono::milliseconds(0), blocking);
    }

    // This process's copies of the descriptors go; the engine, its reader thread and
    // the process that owns them are left alone.
    void abandon() {
        input.reset();
        output.reset();
        if (stderr) stderr->abandon();
    }
};

// The process is started first, and its stdin and stdout go into the State. The stderr capture is
// built afterwards; if that throws, the engine is killed and reaped before the exception goes on.
GtpResult<GtpClient> GtpClient::create(std::string program, std::vector<std::string> args) {
    GtpResult<SpawnedProcess> spawned = spawn_process(program, args);
    if (!spawned) return std::move(spawned).error();
    SpawnedProcess& process = spawned.value();
    auto state = std::make_unique<State>(std::move(program), std::move(args), process.child,
                                         std::move(process.stdin_write), std::move(process.stdout_read));
    try {
        state->stderr.emplace(std::move(process.stderr_read));
    } catch (...) {
        // Set before the exception unwinds the unique_ptr, so the State destructor skips the quit
        // and waits and only the descriptors close.
        state->shut_down = true;
        state->child.signal(SIGKILL);
        state->child.reap();
        throw;
    }
    return GtpClient(std::move(state));
}

GtpClient::GtpClient(std::unique_ptr<State> state) : state_(std::move(state)) {}
GtpClient::GtpClient(GtpClient&&) noexcept = default;
GtpClient& GtpClient::operator=(GtpClient&&) noexcept = default;
GtpClient::~GtpClient() = default;

GtpResult<std::string> GtpClient::send_command(std::string_view cmd, const std::vector<std::string>& args,
                                               const WaitHooks& hooks,
                                               std::optional<GtpClock::time_point> deadline) {
    // A moved-from client has a null state_.
    QUOVEL_CHECK(state_ != nullptr, "GtpClient used after a move");
    State& state = *state_;
    // Checks run in this order: shut down, foreign process, out of step, then text that cannot be
    // sent.
    if (state.shut_down) return GtpError{GtpError::Protocol{"engine has been shut down"}};
    if (auto foreign = foreign_process_error()) return std::move(*foreign);
    if (state.out_of_step) {
        return GtpError{GtpError::Protocol{
            "engine is out of step after an exchange that was broken off; it must be shut down"}};
    }
    if (auto refused = refuse_unsendable(cmd, args)) return std::move(*refused);
    // The engine is on its way out: its answer is not worth an unbounded wait.
    if (cmd == "quit" && !deadline) deadline = GtpClock::now() + GTP_QUIT_ANSWER_TIMEOUT;
    Blocking blocking(hooks, deadline);
    return state.exchange(cmd, args, blocking);
}

GtpResult<void> GtpClient::komi(float komi, const WaitHooks& hooks) {
    GtpResult<std::string> answer = send_command("komi", {format_komi(komi)}, hooks);
    if (!answer) return std::move(answer).error();
    return {};
}

GtpError GtpClient::process_report(std::string_view cmd, const std::vector<std::string>& args,
                                   const WaitHooks& hooks) {
    QUOVEL_CHECK(state_ != nullptr, "GtpClient used after a move");
    // There is no deadline, but report's own wait is still capped at STATUS_PATIENCE.
    Blocking blocking(hooks, std::nullopt);
    return state_->report(cmd, args, blocking);
}

void GtpClient::shutdown(const WaitHooks& hooks) {
    // A moved-from client does nothing here.
    if (state_) state_->shutdown(hooks);
}

void GtpClient::kill_now(const WaitHooks& hooks) {
    if (state_) state_->kill_now(hooks);
}

std::optional<GtpError> GtpClient::foreign_process_error() const {
    if (!state_ || state_->in_owner_process()) return std::nullopt;
    return GtpError{GtpError::Protocol{"engine belongs to the process that started it (pid " +
                                       std::to_string(state_->owner) + "), not to this process (pid " +
                                       std::to_string(getpid()) + ")"}};
}

bool GtpClient::out_of_step() const { return state_ && state_->out_of_step; }

// Returns -1 for a moved-from client.
pid_t GtpClient::pid() const { return state_ ? state_->child.pid() : -1; }

// A word made only of plain characters is returned as it is; an empty word becomes ''. Any other
// word is put in single quotes, with each ' written as '\'' (close the quote, an escaped quote,
// reopen). For example, it's becomes 'it'\''s'.
std::string quote_command_part(std::string_view part) {
    if (part.empty()) return "''";
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' || c == '-' ||
               c == '.' || c == '/' || c == ':' || c == '=' || c == '_';
    };
    bool all_plain = true;
    for (char c : part) all_plain = all_plain && plain(c);
    if (all_plain) return std::string(part);
    std::string quoted = "'";
    for (char c : part) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace quovel
