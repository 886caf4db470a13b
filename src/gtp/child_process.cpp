/*
 * Starts an engine as a child process on three fresh pipes and follows it until it ends.
 * spawn_process makes the pipes, wires their child ends onto descriptors 0, 1 and 2, and hands
 * back a ChildProcess with the host's ends. ChildProcess caches the wait status once it reaps the
 * child; later calls to poll, signal and reap read that cache and never call waitpid again.
 * wait_until polls with growing sleeps that report to a Blocking.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "blocking_io.h"

namespace quovel {
namespace {

// Indexed by signal number, and read only for numbers 1 through 31, so slot 0 is never used.
constexpr std::array<const char*, 32> signal_names = {
    nullptr,    "SIGHUP",  "SIGINT",    "SIGQUIT", "SIGILL",  "SIGTRAP", "SIGABRT", "SIGBUS",
    "SIGFPE",   "SIGKILL", "SIGUSR1",   "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM",
    "SIGSTKFLT", "SIGCHLD", "SIGCONT",  "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG",
    "SIGXCPU",  "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",  "SIGPWR",  "SIGSYS",
};

struct Pipe {
    UniqueFd read, write;
};

// Moves `fd` to a number of 3 or more: a pipe end must not be one of the standard
// descriptors that it will be duplicated onto in the child.
bool lift_above_standard(UniqueFd& fd) {
    // dup2 clears close-on-exec only when the two numbers differ; a pipe end already sitting on 0,
    // 1 or 2 would keep O_CLOEXEC and be closed at exec.
    if (fd.get() > 2) return true;
    const int lifted = fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
    if (lifted < 0) return false;
    fd = UniqueFd(lifted);
    return true;
}

// A pipe end is a file description of its own: this end can stop blocking while the
// child's end of the same pipe still blocks.
bool make_nonblocking(const UniqueFd& fd) {
    const int flags = fcntl(fd.get(), F_GETFL);
    return flags >= 0 && fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) == 0;
}

std::optional<int> make_pipe(Pipe& out) {
    int fds[2];
    // O_CLOEXEC keeps the host's ends, and the child's originals, out of the engine; only the dup2
    // copies survive exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    out.read = UniqueFd(fds[0]);
    out.write = UniqueFd(fds[1]);
    if (!lift_above_standard(out.read) || !lift_above_standard(out.write)) return errno;
    return std::nullopt;
}

class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

}  // namespace

GtpResult<SpawnedProcess> spawn_process(const std::string& program, const std::vector<std::string>& args) {
    // c_str() would silently cut an argument at an embedded nul, so such data is refused before
    // any pipe is made.
    bool has_nul = program.find('\0') != std::string::npos;
    for (const std::string& arg : args) has_nul = has_nul || arg.find('\0') != std::string::npos;
    if (has_nul) return GtpError{GtpError::Io{IoError::with_message("nul byte found in provided data")}};

    Pipe in, out, err;
    for (Pipe* pipe : {&in, &out, &err}) {
        if (auto error = make_pipe(*pipe)) return GtpError{GtpError::Io{IoError::from_errno(*error)}};
    }
    // Only the host's ends stop blocking; the error pipe's read end stays blocking.
    if (!make_nonblocking(in.write) || !make_nonblocking(out.read)) {
        return GtpError{GtpError::Io{IoError::from_errno(errno)}};
    }

    SpawnSetup setup;
    int status = posix_spawn_file_actions_adddup2(&setup.actions, in.read.get(), 0);
    if (status == 0) status = posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
    if (status == 0) status = posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
    // The engine gets its three pipes and nothing else: a descriptor of the host that
    // lacks close-on-exec (a harness's socket, say) must not stay open in it.
    if (status == 0) status = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // An ignored SIGPIPE would be inherited across exec, so the engine gets the default action
    // back whatever the host did with it.
    if (status == 0) status = posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    if (status == 0) status = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
    if (status != 0) return GtpError{GtpError::Io{IoError::from_errno(status)}};

    std::vector<char*> argv;
    // One slot for the program name and one for the closing null pointer.
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    status = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (status != 0) return GtpError{GtpError::Io{IoError::from_errno(status)}};
    return SpawnedProcess{ChildProcess(pid), std::move(in.write), std::move(out.read), std::move(err.read)};
}

ChildProcess::Exit ChildProcess::poll(int& error) {
    // After a reap, waitpid on the same id would fail, so the cached status answers.
    if (status_) return Exit::Ended;
    for (;;) {
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            status_ = status;
            return Exit::Ended;
        }
        if (reaped == 0) return Exit::Running;
        if (errno != EINTR) {
            error = errno;
            return Exit::Unknown;
        }
    }
}

bool ChildProcess::wait_until(GtpClock::time_point until, Blocking& blocking) {
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int error = 0;
        // Returns true for an ended child and also when waitpid reports an error.
        if (poll(error) != Exit::Running) return true;
        const auto now = GtpClock::now();
        if (now >= until) return false;
        sleep_for(std::min<GtpClock::duration>(pause, until - now), blocking);
        // Sleeps of 200, 400, 800, 1600, 3200, 6400 and 12800 microseconds, then 20000 from there
        // on, each cut short to the time left before `until`.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

void ChildProcess::signal(int number) {
    // Until it is reaped the process id cannot name another process.
    if (!status_) ::kill(pid_, number);
}

void ChildProcess::reap() {
    if (status_) return;
    int status = 0;
    pid_t reaped;
    // Blocks until the child ends, retrying only on EINTR.
    while ((reaped = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped == pid_) status_ = status;
}

std::string exit_status_text(int wait_status) {
    // For example, a child killed by signal 9 with a core gives "signal: 9 (SIGKILL) (core
    // dumped)"; a normal exit with code 3 gives "exit status: 3".
    if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
    const int signal = WTERMSIG(wait_status);
    std::string text = "signal: " + std::to_string(signal);
    if (signal >= 1 && signal <= 31) text += std::string(" (") + signal_names[std::size_t(signal)] + ")";
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
}

}  // namespace quovel
