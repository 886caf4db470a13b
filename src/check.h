// Always-on internal checks. A failed check throws InternalError: it marks a broken
// invariant or a caller bug, never a rule violation, and the Python layer turns it
// into its internal-error exception.
#pragma once

#include <stdexcept>
#include <string>

namespace quovel {

struct InternalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fail_check(const std::string& message) { throw InternalError(message); }

}  // namespace quovel

// The message is only built when the check fails.
#define QUOVEL_CHECK(condition, message)                                  \
    do {                                                                  \
        if (!(condition)) [[unlikely]] ::quovel::fail_check(message);     \
    } while (false)
