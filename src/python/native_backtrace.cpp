/*
 * Captures up to 64 return addresses of the current stack and prints them, symbolised, to a
 * stream's file descriptor.
 */
#include "native_backtrace.h"

#include <execinfo.h>

namespace quovel::python {

[[gnu::noinline]] NativeBacktrace NativeBacktrace::capture() noexcept {
    NativeBacktrace trace;
    trace.count = backtrace(trace.frames.data(), int(trace.frames.size()));
    return trace;
}

void NativeBacktrace::write(std::FILE* out) const {
    std::fflush(out);
    backtrace_symbols_fd(frames.data(), count, fileno(out));
}

}  // namespace quovel::python
