// Drains an engine's standard error on a thread of its own and keeps its last bytes,
// so the engine never stalls on a full pipe and an error report can show the tail.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "blocking_io.h"
#include "unique_fd.h"

namespace quovel {

class StderrCapture {
public:
    // Starts the reader thread on `stream`. A thread that cannot be made is an
    // internal failure ("failed to spawn thread: ...").
    explicit StderrCapture(UniqueFd stream);
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Joins as join() does, with no patience.
    ~StderrCapture();

    // Waits up to `patience` for the stream to end (the engine and every process that
    // inherited the stream have let it go), then tells the thread to stop, and joins it.
    // An interruption of the wait is reported to `blocking`, which may break it off
    // before the join. A second call does nothing.
    void join(std::chrono::milliseconds patience, Blocking& blocking);

    // For a process forked from the one that started the thread, where the thread does
    // not exist: closes this process's copies of the descriptors and lets the thread's
    // handle go without a join. The reader of the starting process is untouched.
    void abandon();

    // The captured bytes, oldest first, decoded with U+FFFD for invalid sequences and
    // without trailing white space.
    std::string text() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<std::thread> thread_;
    int stream_fd_;  // owned by the thread; its number is kept for abandon()
};

}  // namespace quovel
