#include "blocking_io.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace quovel {
namespace {

// What poll() may wait until `until`, in milliseconds rounded up.
int milliseconds_left(GtpClock::time_point until) {
    const auto left = until - GtpClock::now();
    if (left <= GtpClock::duration::zero()) return 0;
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// 0 once `fd` is ready for `events`; DEADLINE_PASSED or the system error otherwise.
int poll_until(int fd, short events, GtpClock::time_point until, Blocking& blocking) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, milliseconds_left(until));
        if (ready > 0) return 0;
        if (ready == 0) return DEADLINE_PASSED;
        if (errno != EINTR) return errno;
        blocking.interrupted();
    }
}

// Without a deadline the read or write itself does the waiting.
int wait_ready(int fd, short events, Blocking& blocking) {
    return blocking.deadline() ? poll_until(fd, events, *blocking.deadline(), blocking) : 0;
}

class SigpipeBlocked {
public:
    SigpipeBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

    // Takes off the SIGPIPE that a failed write raised, before the mask is restored.
    void consume_raised() {
        if (sigismember(&previous_, SIGPIPE)) return;  // blocked before: not ours to take
        const timespec zero{};
        while (sigtimedwait(&pipe_, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t pipe_;
    sigset_t previous_;
};

}  // namespace

Blocking::Blocking(const WaitHooks& hooks, std::optional<GtpClock::time_point> deadline)
    : hooks_(hooks), deadline_(deadline) {
    release();
}

Blocking::~Blocking() { reacquire(); }

void Blocking::interrupted() {
    if (hooks_.interrupted == nullptr) return;
    reacquire();
    hooks_.interrupted(hooks_.context);
    release();
}

void Blocking::release() {
    if (!released_ && hooks_.release != nullptr) hooks_.release(hooks_.context);
    released_ = true;
}

void Blocking::reacquire() {
    if (released_ && hooks_.reacquire != nullptr) hooks_.reacquire(hooks_.context);
    released_ = false;
}

ssize_t read_some(int fd, char* buffer, std::size_t size, Blocking& blocking, int& error) {
    for (;;) {
        if ((error = wait_ready(fd, POLLIN, blocking)) != 0) return -1;
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0) return count;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
        blocking.interrupted();
    }
}

int write_all(int fd, std::string_view bytes, Blocking& blocking) {
    SigpipeBlocked guard;
    while (!bytes.empty()) {
        if (const int error = wait_ready(fd, POLLOUT, blocking)) return error;
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(std::size_t(written));
            continue;
        }
        const int error = errno;
        if (error != EINTR) {
            if (error == EPIPE) guard.consume_raised();
            return error;
        }
        blocking.interrupted();
    }
    return 0;
}

void sleep_for(GtpClock::duration pause, Blocking& blocking) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
    timespec request{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) blocking.interrupted();
}

bool wait_readable(int fd, GtpClock::duration timeout, Blocking& blocking) {
    return poll_until(fd, POLLIN, GtpClock::now() + timeout, blocking) == 0;
}

}  // namespace quovel
