// The one error type of the engine bridge, with the display texts callers show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "setup_error.h"

namespace quovel {

// A failed operating-system call (its error number) or a failure with a fixed message.
struct IoError {
    int os_error = 0;     // the errno value; 0 when `message` says what failed
    std::string message;  // used when os_error is 0

    static IoError from_errno(int error) { return {error, {}}; }
    static IoError with_message(std::string text) { return {0, std::move(text)}; }
    friend bool operator==(const IoError&, const IoError&) = default;
};

// "No such file or directory (os error 2)", or the fixed message.
std::string to_string(const IoError& error);

struct GtpError {
    struct Io {
        IoError error;
    };
    struct Protocol {
        std::string message;
    };
    struct Engine {
        std::string message;
    };
    struct InvalidVertex {
        std::string text;
    };
    struct InvalidColor {
        std::string text;
    };
    struct InvalidMove {
        std::string text;
    };
    struct InvalidSetup {
        SetupError error;
    };
    struct ProcessExited {
        std::string command;               // the engine's command line, shell-quoted
        std::string gtp_command;           // the GTP command being sent, without its id
        std::optional<std::string> status; // absent while the process still runs
        std::string stderr;                // the tail of the engine's standard error
    };
    struct UnsupportedBoardSize {
        uint8_t size;
    };

    // In tag order.
    std::variant<Io, Protocol, Engine, InvalidVertex, InvalidColor, InvalidMove, InvalidSetup, ProcessExited,
                 UnsupportedBoardSize>
        kind;

    template <typename K>
    bool is() const {
        return std::holds_alternative<K>(kind);
    }
    template <typename K>
    const K& as() const {
        return std::get<K>(kind);
    }
};

// The display text of the error.
std::string to_string(const GtpError& error);

// Either a value or the error that prevented it.
template <typename T>
class [[nodiscard]] GtpResult {
public:
    GtpResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    GtpResult(GtpError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& value() const& { return std::get<0>(state_); }
    GtpError& error() & { return std::get<1>(state_); }
    GtpError&& error() && { return std::get<1>(std::move(state_)); }
    const GtpError& error() const& { return std::get<1>(state_); }

private:
    std::variant<T, GtpError> state_;
};

template <>
class [[nodiscard]] GtpResult<void> {
public:
    GtpResult() = default;
    GtpResult(GtpError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    GtpError& error() & { return *error_; }
    GtpError&& error() && { return *std::move(error_); }
    const GtpError& error() const& { return *error_; }

private:
    std::optional<GtpError> error_;
};

}  // namespace quovel
