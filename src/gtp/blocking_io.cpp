#include "blocking_io.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace quovel {
namespace {

// What poll() may wait until `until` (-1: forever), in milliseconds rounded up.
int poll_timeout(std::optional<GtpClock::time_point> until) {
    if (!until) return -1;
    const auto left = *until - GtpClock::now();
    if (left <= GtpClock::duration::zero()) return 0;
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// 0 once `fd` is ready for `events`; DEADLINE_PASSED or the system error otherwise.
int poll_until(int fd, short events, std::optional<GtpClock::time_point> until, Blocking& blocking) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, poll_timeout(blocking.wake_by(until)));
        if (ready > 0) return 0;
        if (ready < 0) {
            if (errno != EINTR) return errno;
            blocking.check_signals();
            continue;
        }
        if (until && GtpClock::now() >= *until) return DEADLINE_PASSED;
        blocking.check_signals_if_due();
    }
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
    : hooks_(hooks), deadline_(deadline), next_check_(GtpClock::now() + SIGNAL_CHECK_INTERVAL) {
    release();
}

Blocking::~Blocking() { reacquire(); }

std::optional<GtpClock::time_point> Blocking::wake_by(std::optional<GtpClock::time_point> until) const {
    if (hooks_.check_signals == nullptr) return until;
    return until ? std::min(*until, next_check_) : next_check_;
}

void Blocking::check_signals() {
    if (hooks_.check_signals == nullptr) return;
    reacquire();
    hooks_.check_signals(hooks_.context);
    release();
    next_check_ = GtpClock::now() + SIGNAL_CHECK_INTERVAL;
}

void Blocking::check_signals_if_due() {
    if (hooks_.check_signals != nullptr && GtpClock::now() >= next_check_) check_signals();
}

void Blocking::release() {
    if (!released_ && hooks_.release != nullptr) hooks_.release(hooks_.context);
    released_ = true;
}

void Blocking::reacquire() {
    if (released_ && hooks_.reacquire != nullptr) hooks_.reacquire(hooks_.context);
    released_ = false;
}

// Each pass first checks whether a signal fell due meanwhile: a read or write that
// makes progress swallows the interruption a signal would otherwise cause. A read is
// mostly of an answer not yet written, so it waits first instead of failing first.
ssize_t read_some(int fd, char* buffer, std::size_t size, Blocking& blocking, int& error) {
    for (;;) {
        blocking.check_signals_if_due();
        if ((error = poll_until(fd, POLLIN, blocking.deadline(), blocking)) != 0) return -1;
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0) return count;
        if (errno == EINTR) {
            blocking.check_signals();
        } else if (errno != EAGAIN) {
            error = errno;
            return -1;
        }
    }
}

int write_all(int fd, std::string_view bytes, Blocking& blocking) {
    SigpipeBlocked guard;
    while (!bytes.empty()) {
        blocking.check_signals_if_due();
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written >= 0) {
            bytes.remove_prefix(std::size_t(written));
            continue;
        }
        const int error = errno;
        if (error == EINTR) {
            blocking.check_signals();
        } else if (error == EAGAIN) {
            if (const int failed = poll_until(fd, POLLOUT, blocking.deadline(), blocking)) return failed;
        } else {
            if (error == EPIPE) guard.consume_raised();
            return error;
        }
    }
    return 0;
}

void sleep_for(GtpClock::duration pause, Blocking& blocking) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(pause).count();
    timespec request{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (nanosleep(&request, &request) != 0 && errno == EINTR) blocking.check_signals();
    blocking.check_signals_if_due();
}

bool wait_readable(int fd, GtpClock::duration timeout, Blocking& blocking) {
    return poll_until(fd, POLLIN, GtpClock::now() + timeout, blocking) == 0;
}

}  // namespace quovel
