// Always-on internal checks. A failed check throws InternalError: it marks a broken
// invariant or a caller bug, never a rule violation, and the Python layer turns it
// into its internal-error exception.
#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace quovel {

// Carries the place of the failed check for the report on standard error.
struct InternalError : std::runtime_error {
    InternalError(const std::string& message, std::source_location where)
        : std::runtime_error(message), where(where) {}
    std::source_location where;
};

[[noreturn]] inline void fail_check(const std::string& message,
                                    std::source_location where = std::source_location::current()) {
    throw InternalError(message, where);
}

}  // namespace quovel

// The message is only built when the check fails.
#define QUOVEL_CHECK(condition, message)                                  \
    do {                                                                  \
        if (!(condition)) [[unlikely]] ::quovel::fail_check(message);     \
    } while (false)
