/*
 * Turns the bridge's errors into display texts. The IoError text is the system's description of
 * the error number with that number added, or the fixed message when there is no number. The
 * GtpError text comes from std::visit, with one lambda per kind; the Io and InvalidSetup kinds
 * nest the text of their inner error. The ProcessExited text is built by a helper that adds the
 * exit status and the captured stderr.
 */
#include "gtp_error.h"

#include <cstring>

namespace quovel {
namespace {

// A missing status means the process still runs and shows as "unknown"; an empty stderr is named
// as "<empty>" rather than left as a bare colon.
std::string process_exited_text(const GtpError::ProcessExited& e) {
    std::string text = "GTP engine process is not running: command `" + e.command + "`, GTP `" + e.gtp_command +
                       "`, status " + e.status.value_or("unknown");
    if (e.stderr.empty()) return text + ", stderr <empty>";
    return text + ", stderr:\n" + e.stderr;
}

// Gathers the lambdas into one callable with every operator() visible, so std::visit picks the one
// whose parameter matches the held alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string to_string(const IoError& error) {
    // An os_error of 0 means the failure was given as a fixed message, which is returned
    // unchanged.
    if (error.os_error == 0) return error.message;
    char buffer[256];
    // The GNU strerror_r returns the text, in `buffer` or in static storage.
    const char* description = strerror_r(error.os_error, buffer, sizeof buffer);
    return std::string(description) + " (os error " + std::to_string(error.os_error) + ")";
}

std::string to_string(const GtpError& error) {
    return std::visit(
        Overloaded{
            [](const GtpError::Io& e) { return "GTP I/O error: " + to_string(e.error); },
            [](const GtpError::Protocol& e) { return "GTP protocol error: " + e.message; },
            [](const GtpError::Engine& e) { return "GTP engine error: " + e.message; },
            [](const GtpError::InvalidVertex& e) { return "invalid GTP vertex: " + e.text; },
            [](const GtpError::InvalidColor& e) { return "invalid GTP color: " + e.text; },
            [](const GtpError::InvalidMove& e) { return "invalid GTP move: " + e.text; },
            [](const GtpError::InvalidSetup& e) { return "invalid GTP setup position: " + to_string(e.error); },
            [](const GtpError::ProcessExited& e) { return process_exited_text(e); },
            [](const GtpError::UnsupportedBoardSize& e) {
                // The widening to unsigned prints the byte as a number, so a size of 19 reads
                // "19".
                return "unsupported board size: " + std::to_string(unsigned(e.size));
            },
        },
        error.kind);
}

}  // namespace quovel
