#include "stderr_capture.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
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
    std::condition_variable ended_signal;
    // The last STDERR_CAPTURE_LIMIT bytes, as a ring starting at `start`.
    std::array<char, STDERR_CAPTURE_LIMIT> ring{};
    std::size_t start = 0;
    std::size_t size = 0;
    bool ended = false;
    UniqueFd stop;  // readable once the thread is asked to stop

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
    stream.reset();
    std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->ended_signal.notify_all();
}

}  // namespace

StderrCapture::StderrCapture(UniqueFd stream) : shared_(std::make_shared<Shared>()) {
    shared_->stop = UniqueFd(eventfd(0, EFD_CLOEXEC));
    QUOVEL_CHECK(shared_->stop, std::string("failed to spawn thread: ") + std::strerror(errno));
    // Signals are for the caller's thread: the reader blocks them all, so a Ctrl-C
    // always interrupts the thread that waits for the engine.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        thread_.emplace(read_stream, shared_, std::move(stream));
    } catch (const std::system_error& error) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        fail_check(std::string("failed to spawn thread: ") + error.what());
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StderrCapture::~StderrCapture() { join(std::chrono::milliseconds(0)); }

void StderrCapture::join(std::chrono::milliseconds patience) {
    if (!thread_) return;
    bool ended;
    {
        std::unique_lock lock(shared_->mutex);
        ended = shared_->ended_signal.wait_for(lock, patience, [&] { return shared_->ended; });
    }
    if (!ended) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(shared_->stop.get(), &one, sizeof one);
    }
    thread_->join();
    thread_.reset();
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
