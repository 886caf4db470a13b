#include "stderr_capture.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>

#include "check.h"
#include "client.h"
#include "utf8.h"

namespace quovel {

struct StderrCapture::Shared {
    std::mutex mutex;
    // The last STDERR_CAPTURE_LIMIT bytes, as a ring starting at `start`.
    std::array<char, STDERR_CAPTURE_LIMIT> ring{};
    std::size_t start = 0;
    std::size_t size = 0;
    UniqueFd stop;   // readable once the thread is asked to stop
    UniqueFd ended;  // readable once the thread has closed the stream
    // Set before the thread closes the stream, so that a forked copy of this process
    // never closes a descriptor number that may already name something else.
    std::atomic<bool> stream_closing = false;

    void append(const char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (size == ring.size()) {
                start = (start + 1) % ring.size();
                --size;
            }
            ring[(start + size) % ring.size()] = bytes[i];
            ++size;
        }
    }
};

namespace {

void signal_event(const UniqueFd& event) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(event.get(), &one, sizeof one);
}

void read_stream(const std::shared_ptr<StderrCapture::Shared>& shared, UniqueFd stream) {
    std::array<char, STDERR_READ_CHUNK> chunk;
    for (;;) {
        pollfd fds[2] = {{stream.get(), POLLIN, 0}, {shared->stop.get(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        const ssize_t count = ::read(stream.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        std::lock_guard lock(shared->mutex);
        shared->append(chunk.data(), std::size_t(count));
    }
    shared->stream_closing.store(true);
    stream.reset();
    signal_event(shared->ended);
}

UniqueFd new_event() {
    UniqueFd event(eventfd(0, EFD_CLOEXEC));
    QUOVEL_CHECK(event, std::string("failed to spawn thread: ") + std::strerror(errno));
    return event;
}

}  // namespace

StderrCapture::StderrCapture(UniqueFd stream) : shared_(std::make_shared<Shared>()), stream_fd_(stream.get()) {
    shared_->stop = new_event();
    shared_->ended = new_event();
    // Signals are for the caller's thread: the reader blocks them all, so a Ctrl-C
    // always interrupts the thread that waits for the engine.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        thread_ = std::make_unique<std::thread>(read_stream, shared_, std::move(stream));
    } catch (const std::system_error& error) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        fail_check(std::string("failed to spawn thread: ") + error.what());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StderrCapture::~StderrCapture() {
    Blocking blocking(no_wait_hooks, std::nullopt);
    join(std::chrono::milliseconds(0), blocking);
}

void StderrCapture::join(std::chrono::milliseconds patience, Blocking& blocking) {
    if (!thread_) return;
    if (!wait_readable(shared_->ended.get(), patience, blocking)) signal_event(shared_->stop);
    thread_->join();
    thread_.reset();
}

void StderrCapture::abandon() {
    if (!thread_) return;
    // The handle names a thread of another process: joining or detaching it here would
    // act on whatever this process now keeps at that address.
    (void)thread_.release();
    if (!shared_->stream_closing.load()) ::close(stream_fd_);
    shared_->stop.reset();
    shared_->ended.reset();
}

std::string StderrCapture::text() const {
    std::string bytes;
    {
        std::lock_guard lock(shared_->mutex);
        bytes.reserve(shared_->size);
        for (std::size_t i = 0; i < shared_->size; ++i) {
            bytes += shared_->ring[(shared_->start + i) % shared_->ring.size()];
        }
    }
    std::string text = utf8::decode_lossy(bytes);
    text.resize(utf8::trim_end(text).size());
    return text;
}

}  // namespace quovel
